// The test control channel: lets a test drive the real program from outside.
//
// Only when the environment names a socket (VELMOR_CONTROL=/path/sock) does
// the program listen there, on a Unix domain socket; without the variable
// nothing here opens, listens or reacts. The channel is serviced without
// blocking from the message queue's waits (every loop of the program,
// modal dialogs and wait loops included, passes through them), so a test
// can drive a dialog or a wait as well as a screen.
//
// One command per line, one answer line per command ("OK ..." or
// "ERROR: ..."):
//   move X Y        the mouse moves to a screen point
//   click X Y       a left press and release there (rclick: the right one)
//   down X Y        the left button pressed there and held (up X Y: let
//                   go there): a drag
//   key VK          a key (a virtual-key code, decimal) pressed and let go
//   type TEXT       TEXT typed (the rest of the line): each letter, digit
//                   and blank as its key, Shift for capitals, and every
//                   character as a character
//   state           "OK key=value<TAB>key=value..." from the program's
//                   reporter (mode, tick, ...); values hold no tab or line
//   shot PATH       the logical screen written to PATH as a PNG
//   quit            the program ends from whatever loop it is in
//   close           the window's close button is pressed
// Input goes into the message queue as a player's would; the answer comes
// before the program has reacted to it, so a test asks for the state until
// it sees the effect.
#pragma once

#include <poll.h>

#include <functional>
#include <string>
#include <vector>

// Opens the channel when VELMOR_CONTROL is set (false when it is not, or,
// after an "ERROR: ..." on standard error, when it cannot be opened).
bool AfxOpenTestControl();
void AfxCloseTestControl();
bool AfxIsTestControlOpen();
// Accepts a waiting test and answers whatever commands have arrived; never
// blocks on a slow reader for long.
void AfxServiceTestControl();
// Sleeps up to `ms`, woken early when the test writes or one of `handles`
// is ready (a plain wait on those when the channel is closed).
void AfxTestControlWait(int ms, const std::vector<pollfd>& handles = {});
// What "state" answers: tab-separated key=value pairs. The program sets it
// once; the channel adds nothing of its own.
void AfxSetTestControlReporter(std::function<std::string()> reporter);
