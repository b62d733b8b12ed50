// vntui: drives a program started with --diagnostics through its channel
// org.vantor.Diagnostics on the session bus, for checks from a shell.
//
//     vntui windows
//     vntui snapshot [--title T | --id N] FILE
//     vntui key KEYS               (ctrl+z, alt+f, f10, ...: a chord's modifiers
//                                   are held, 0.1 s apart, while its key goes
//                                   down and up, as a game reading the keyboard
//                                   once a heartbeat sees them)
//     vntui click X,Y | rclick X,Y | move X,Y | drag X,Y X,Y
//         (on the X11 screen through the X server, as a device's input)
//     vntui post|send HWND MSG WPARAM LPARAM
//     vntui wait-idle [MS]
//     vntui log [--clear]
//     vntui command ID | command-ui ID
//     vntui bars [--controls]      (the main frame's command bars and their
//                                   controls, rectangles on the screen)
//     vntui panes                  (the main frame's docking panes)
//     vntui report [--pane ID]     (the rows of the active document's report,
//                                   or of the one in pane ID)
//     vntui grid                   (the Properties pane: its caption, then
//                                   its shown categories and rows)
//     vntui tree                   (the explorer's visible items, rectangles
//                                   on the screen)
//     vntui tree classes|members   (the object browser's lists: each item's
//                                   icon, font, selection and rectangle)
//     vntui frames                 (the frames the game windows have
//                                   drawn so far)
//     vntui parts                  (the windowed game's parts in its world,
//                                   as its summary lists them)
//     vntui dclick X,Y             (a double click, as click)
//     vntui editor [--open NAME]   (the active script editor: caption,
//                                   read-only flag, margins, text; or opens
//                                   an editor on the script NAME)
//     vntui web | web-eval ID SCRIPT  (the web views; a script's value in one)
//     vntui dialog                 (the open dialog's controls)
//     vntui dialog-press ID        (presses one of its buttons)
//     vntui --xtest key KEYS | type TEXT | click X,Y | rclick X,Y | dclick X,Y
//     vntui --xtest move X,Y | drag X,Y X,Y | wheel X,Y NOTCHES
//                                  (through the X server's test extension,
//                                   to the focused window or the one under
//                                   the pointer, as a user's devices send;
//                                   no channel needed)
//     vntui --help | --version

#include "VntuiCommands.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    vntui::Session session;
    const vntui::Outcome outcome = session.run(std::vector<std::string>(argv + 1, argv + argc));
    std::cout << outcome.out << std::flush;
    std::cerr << outcome.err << std::flush;
    std::fflush(nullptr);
    // Ends without the exit handlers: nothing is left to write, the bus
    // library's threads never end by themselves, and in the sanitized build
    // the leak check at exit stops them through a tracer process, which a
    // loaded machine once left unscheduled while vntui spun waiting for it
    // (a case's script then waited for vntui for ever). The commands' own
    // leaks are checked where the X11 cases run them in-process.
    _exit(outcome.status);
}
