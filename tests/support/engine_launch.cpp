/*
 * Puts the wrapper, if any, in front of the program and its arguments; an unset or empty
 * TESSALINE_ENGINE_WRAPPER adds nothing, leaving the program as first entry.
 */
#include "support/engine_launch.h"

#include <cstdlib>

std::vector<std::string> engine_command(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> command;
    const char* wrapper = std::getenv("TESSALINE_ENGINE_WRAPPER");
    if (wrapper != nullptr && *wrapper != '\0') command.push_back(wrapper);
    command.push_back(program);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}
