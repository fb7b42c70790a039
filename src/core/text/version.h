// The program's version: the project's version from the build system, followed by what
// `git describe` said when it was built from a checkout, e.g. "0.1.0" or "0.1.0 (efe3d92)".
// The window title, the About box and both programs' --version show it.
//
// Functions: version_string.
//
//   std::string v = message_with(MsgWith::about_version, version_string());
#pragma once

// The version text, fixed when the program was built.
const char* version_string();
