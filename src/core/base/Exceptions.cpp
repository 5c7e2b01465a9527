/*
 * Takes raw return addresses with backtrace when a stack is captured. It turns them into demangled
 * names only when FrameNames is called.
 */
#include "core/base/Exceptions.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>

namespace {

// "binary(mangled+0x1f) [0x...]" gives "mangled"; "" when the frame has no symbol.
QString SymbolOf(const char* line) {
    const char* open = std::strchr(line, '(');
    if (!open)
        return {};
    const char* end = open + 1;
    // The name ends at the offset's '+' or at ')' when the frame has no offset.
    while (*end && *end != '+' && *end != ')')
        ++end;
    const std::string mangled(open + 1, end);
    if (mangled.empty())
        return {};
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    // A nonzero status, as for a plain C name, keeps the mangled text.
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled.c_str());
}

} // namespace

CallStack CallStack::Capture(int skip) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    CallStack stack;
    // Starting at 1 + skip drops Capture's own frame and then skip callers.
    for (int i = 1 + skip; i < count; ++i)
        stack.mFrames.push_back(frames[i]);
    return stack;
}

QStringList CallStack::FrameNames() const {
    QStringList names;
    if (mFrames.empty())
        return names;
    // One malloc'd block holds every line and is freed once with std::free; a null result gives an
    // empty list.
    std::unique_ptr<char*, void (*)(void*)> lines(
        ::backtrace_symbols(mFrames.data(), static_cast<int>(mFrames.size())), std::free);
    if (!lines)
        return names;
    for (std::size_t i = 0; i < mFrames.size(); ++i)
        names << SymbolOf(lines.get()[i]);
    return names;
}
