#include "platform/SystemText_win.h"

#include <windows.h>

std::wstring wideText(const std::string& systemBytes) {
    if (systemBytes.empty())
        return {};
    const int size = static_cast<int>(systemBytes.size());
    std::wstring text(static_cast<size_t>(::MultiByteToWideChar(CP_ACP, 0, systemBytes.data(), size, nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, systemBytes.data(), size, text.data(), static_cast<int>(text.size()));
    return text;
}

std::string systemBytes(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::string bytes(
        static_cast<size_t>(::WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

std::string systemErrorText(unsigned long error) {
    char* text = nullptr;
    ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = text != nullptr ? text : "system error " + std::to_string(error);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}
