#include "platform/forms/params.h"

#include <cstddef>
#include <vector>

namespace {

std::vector<std::string>& Params()
{
    static std::vector<std::string> params;
    return params;
}

}  // namespace

std::string ParamStr(int index)
{
    const auto& params = Params();
    if (index < 0 || static_cast<size_t>(index) >= params.size())
        return "";
    return params[static_cast<size_t>(index)];
}

int ParamCount()
{
    const auto& params = Params();
    return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

void RecordParams(int argc, const char* const* argv)
{
    std::vector<std::string> params;
    for (int i = 0; i < argc; ++i)
        params.emplace_back(argv[i] != nullptr ? argv[i] : "");
    Params() = std::move(params);
}
