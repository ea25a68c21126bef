/*
 * Keeps the global list of device listeners: each listener stores its own iterator when it is
 * constructed, and its destructor erases exactly that entry.
 */
#include "Render/PDeviceListener.h"

CPDeviceListener::CPDeviceListener()
    : m_position(g_DeviceListeners().insert(g_DeviceListeners().end(), this))
{
}

// Delegates instead of copying m_position, which would make both objects erase the same entry.
CPDeviceListener::CPDeviceListener(const CPDeviceListener&) : CPDeviceListener() {}

CPDeviceListener& CPDeviceListener::operator=(const CPDeviceListener&)
{
    return *this;
}

CPDeviceListener::~CPDeviceListener()
{
    g_DeviceListeners().erase(m_position);
}

CPDeviceListenerList& g_DeviceListeners()
{
    static CPDeviceListenerList* const listeners = new CPDeviceListenerList;
    return *listeners;
}

void NotifyDeviceLost()
{
    for (CPDeviceListener* listener : g_DeviceListeners())
        listener->OnLostDevice();
}

void NotifyDeviceReset()
{
    for (CPDeviceListener* listener : g_DeviceListeners())
        listener->OnResetDevice();
}
