/*
 * Checks that a device listener enters the global list when constructed or copied, leaves it when
 * destroyed, and is notified in list order. Other listeners may already be in that list, so the
 * tests compare sizes with a starting count and filter out their own entries.
 */
#include "Render/PDeviceListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Records each notification as "<L|R><name>" into a shared log.
class RecordingListener : public CPDeviceListener
{
public:
    RecordingListener(std::string name, std::string& log) : m_name(std::move(name)), m_log(&log) {}

    void OnLostDevice() override { *m_log += "L" + m_name + " "; }
    void OnResetDevice() override { *m_log += "R" + m_name + " "; }

private:
    std::string m_name;
    // A pointer rather than a reference, so that the class stays assignable, and a copy writes to
    // the same log as its source.
    std::string* m_log;
};

// The positions of the given listeners in the global list, in list order.
std::vector<const CPDeviceListener*> Listed(std::initializer_list<const CPDeviceListener*> mine)
{
    // The walk follows the global list, not the argument, so the result shows the real order, and
    // a listener entered twice would appear twice.
    std::vector<const CPDeviceListener*> listed;
    for (const CPDeviceListener* listener : g_DeviceListeners())
    {
        if (std::find(mine.begin(), mine.end(), listener) != mine.end())
            listed.push_back(listener);
    }
    return listed;
}

} // namespace

TEST(DeviceListener, ListenersEnterTheListInConstructionOrderAndLeaveItWhenDestroyed)
{
    std::string log;
    const std::size_t before = g_DeviceListeners().size();
    RecordingListener first("1", log);
    // On the heap so that it can be destroyed between two listeners that live on, which tests
    // removal from the middle.
    auto* second = new RecordingListener("2", log);
    RecordingListener third("3", log);
    EXPECT_EQ(g_DeviceListeners().size(), before + 3);
    EXPECT_EQ(Listed({&first, second, &third}),
              (std::vector<const CPDeviceListener*>{&first, second, &third}));

    delete second;
    EXPECT_EQ(g_DeviceListeners().size(), before + 2);
    EXPECT_EQ(Listed({&first, &third}), (std::vector<const CPDeviceListener*>{&first, &third}));
}

TEST(DeviceListener, EveryListenerHearsOfTheLossThenOfTheResetInOrder)
{
    std::string log;
    RecordingListener first("1", log);
    RecordingListener second("2", log);
    RecordingListener third("3", log);

    NotifyDeviceLost();
    NotifyDeviceReset();

    EXPECT_EQ(log, "L1 L2 L3 R1 R2 R3 ");
}

TEST(DeviceListener, ACopyIsAListenerOfItsOwnAtTheEnd)
{
    std::string log;
    RecordingListener original("1", log);
    RecordingListener other("2", log);
    {
        RecordingListener copy(original);
        EXPECT_EQ(Listed({&original, &other, &copy}),
                  (std::vector<const CPDeviceListener*>{&original, &other, &copy}));
        // Assignment copies the name but must not touch the registration: the copy keeps its third
        // place and now logs as 2, hence the second L2 below.
        copy = other;
        EXPECT_EQ(Listed({&original, &other, &copy}),
                  (std::vector<const CPDeviceListener*>{&original, &other, &copy}));
        NotifyDeviceLost();
        EXPECT_EQ(log, "L1 L2 L2 ");
    }
    EXPECT_EQ(Listed({&original, &other}),
              (std::vector<const CPDeviceListener*>{&original, &other}));
}
