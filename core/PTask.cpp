/*
 * Begin and Finish only switch flags; the link to the list is managed by CPTaskList.
 */
#include "core/PTask.h"

#include "core/PTaskList.h"

CPTask::CPTask(const CPTask& other) : CPObject(other), m_key(other.m_key) {}

CPTask& CPTask::operator=(const CPTask& other)
{
    m_key = other.m_key;
    return *this;
}

CPTask::~CPTask()
{
    // A list that ends first clears m_list, so no ended list is called here.
    if (m_list != nullptr)
        m_list->Forget(this);
}

bool CPTask::Begin()
{
    if (m_active)
        return false;
    m_finished = false;
    m_active = true;
    return true;
}

void CPTask::Finish()
{
    m_finished = true;
    m_active = false;
}

void CPTask::Clone(CPRefPtr& copy) const
{
    copy = nullptr;
}
