// How the session tests start a program of the engine. With TESSALINE_ENGINE_WRAPPER naming a
// program, every program is started through it as "WRAPPER PROGRAM ARGUMENTS...", so that the same
// tests can run another build of the engine: tests/windows/wine-engine.sh runs the Windows build
// under Wine in place of the Linux program named.
#pragma once

#include <string>
#include <vector>

// The argument list that starts `program` with `args` (its first entry is the file to execute).
std::vector<std::string> engine_command(const std::string& program,
                                        const std::vector<std::string>& args = {});
