#pragma once
// The commands that screen elements send: hover reports to the command
// category "interface" and clicks to their screen's event receiver.

#include <string>

class CPInterface;

// Sends the command with its parameter text (an element's name, the mouse
// position) to the category "interface".
void SendInterfaceEvent(const std::string& command, const std::string& parameterText);
// Sends the command to the screen's event receiver; nothing without a screen
// or receiver.
void SendToScreenReceiver(const CPInterface* screen, const std::string& command,
                          const std::string& parameterText);
