#pragma once
// The part of an engine object that holds default-pool device resources or an
// effect that must hear of a device loss. Every listener is entered in the
// global list for the whole of its life, in construction order; the host
// walks the list around a device reset (NotifyDeviceLost, then
// NotifyDeviceReset).

#include <list>

class CPDeviceListener;

using CPDeviceListenerList = std::list<CPDeviceListener*>;

class CPDeviceListener
{
public:
    // Appends this listener at the end of the global list.
    CPDeviceListener();
    // A copy is a listener of its own, appended at the end like a new one.
    CPDeviceListener(const CPDeviceListener& other);
    // Each side keeps its own place in the list.
    CPDeviceListener& operator=(const CPDeviceListener& other);
    // Leaves the list in constant time; the others keep their order.
    virtual ~CPDeviceListener();

    // Releases default-pool resources; tells effects of the loss.
    virtual void OnLostDevice() = 0;
    // Recreates what the loss released.
    virtual void OnResetDevice() = 0;

private:
    CPDeviceListenerList::iterator m_position;
};

// The live listeners in registration order. Built on first use and never
// destroyed, so listeners made during static initialisation or ended at exit
// always find it.
CPDeviceListenerList& g_DeviceListeners();

// Calls OnLostDevice on every listener, front to back.
void NotifyDeviceLost();
// Calls OnResetDevice on every listener, front to back.
void NotifyDeviceReset();
