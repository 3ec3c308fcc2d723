/*
 * Passes the strings to RecordParams as a count and pointers borrowed from params, with no closing
 * null pointer.
 */
#include "tests/support/set_params.h"

#include "platform/forms/params.h"

void SetParams(const std::vector<std::string>& params)
{
    std::vector<const char*> argv;
    argv.reserve(params.size());
    for (const std::string& param : params)
        argv.push_back(param.c_str());
    RecordParams(static_cast<int>(argv.size()), argv.data());
}
