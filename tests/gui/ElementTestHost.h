#pragma once
// A screen with an event receiver, and a listener in the command category
// "interface", for tests of screen elements. Commands are read back as
// "name(p1|p2...)".

#include "core/PCommand.h"
#include "core/PScriptTask.h"
#include "core/PTextReader.h"
#include "gui/PInterface.h"
#include "tests/support/ScopedRuntime.h"

#include <cstddef>
#include <string>
#include <vector>

class ElementTestHost
{
public:
    using Strings = std::vector<std::string>;

    ElementTestHost()
    {
        m_categoryListener.Begin();
        m_screenReceiver.Begin();
        m_runtime.Dispatcher().AddToCategory("interface", &m_categoryListener);
        m_screen.SetReceiver(&m_screenReceiver);
    }

    CPInterface& Screen() { return m_screen; }
    // What reached the category "interface" since the last call.
    Strings CategoryEvents() { return Drain(m_categoryListener); }
    // What reached the screen's receiver since the last call.
    Strings ScreenEvents() { return Drain(m_screenReceiver); }

    // Lets the element read the lines of `text` as a screen file's lines.
    template <class Element>
    static bool ReadLines(Element& element, const std::string& text, float textureWidth = 256.0f,
                          float textureHeight = 128.0f)
    {
        CPTextReader reader(text.c_str(), static_cast<int>(text.size()));
        return element.Read(reader, textureWidth, textureHeight);
    }

    // Every command waiting at the receiver, polled.
    static Strings Drain(CPScriptTask& receiver)
    {
        Strings seen;
        while (receiver.SetNextCommand())
        {
            const CPCommand* command = receiver.GetCurrentCommand();
            std::string text = command->GetName() + "(";
            for (std::size_t i = 0; i < command->GetParams().size(); ++i)
                text += (i == 0 ? "" : "|") + command->GetParams()[i];
            seen.push_back(text + ")");
        }
        return seen;
    }

private:
    ScopedRuntime m_runtime;
    CPScriptTask m_categoryListener;
    CPScriptTask m_screenReceiver;
    CPInterface m_screen;
};
