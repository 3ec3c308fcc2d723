/*
 * Keeps one process-wide list of argument strings. RecordLocaleParams finds the locale's character
 * set, converts each argument and passes the results to RecordParams, which replaces the list.
 * ParamStr answers from that list, so it gives "" until something is recorded.
 */
#include "platform/forms/params.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

std::vector<std::string>& Params()
{
    static std::vector<std::string> params;
    return params;
}

// The character set of the user's locale, read without touching the program's own locale.
std::string UserCodeset()
{
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        return "";
    // Copied before freelocale, since the text belongs to the locale object.
    std::string codeset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return codeset;
}

}  // namespace

std::string ParamStr(int index)
{
    const auto& params = Params();
    if (index < 0 || static_cast<size_t>(index) >= params.size())
        return "";
    return params[static_cast<size_t>(index)];
}

void RecordParams(int argc, const char* const* argv)
{
    std::vector<std::string> params;
    for (int i = 0; i < argc; ++i)
        params.emplace_back(argv[i] != nullptr ? argv[i] : "");
    // Swapped in only once complete, so argv may even point into the old list.
    Params() = std::move(params);
}

std::string ToUtf8From(const std::string& text, const std::string& codeset)
{
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || codeset.empty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968")
        return text;
    const iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return text;
    // No character set grows more than fourfold into UTF-8.
    std::string out(text.size() * 4, '\0');
    std::string in = text;
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const size_t done = iconv(converter, &from, &fromLeft, &to, &toLeft);
    // A call without input writes out what the converter still holds back, so it must precede the
    // resize.
    const bool flushed = iconv(converter, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || !flushed || fromLeft != 0)
        return text;
    // toLeft counts the unused bytes: "café" in ISO-8859-1 is 4 bytes, gets room for 16, leaves 11
    // and ends as 5.
    out.resize(out.size() - toLeft);
    return out;
}

void RecordLocaleParams(int argc, const char* const* argv)
{
    const std::string codeset = UserCodeset();
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i)
        texts.push_back(ToUtf8From(argv[i] != nullptr ? argv[i] : "", codeset));
    std::vector<const char*> pointers;
    // Pointers are taken only after texts has stopped growing, as a reallocation could move the
    // strings; RecordParams copies them before texts goes.
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    RecordParams(argc, pointers.data());
}
