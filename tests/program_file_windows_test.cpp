// What zerariri.exe declares to Windows: a console program, its manifest and its version.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Cuts the test's own file name off and goes up one folder: C:\b\tests\t.exe gives
// C:\b\tests\..\zerariri.exe.
std::wstring editor_path() {
    wchar_t self[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, size);
    return path.substr(0, path.find_last_of(L'\\')) + L"\\..\\zerariri.exe";  // beside tests/
}

// Maps the program as data, so none of its code runs and its imports are not loaded. The mapping
// lasts as long as the object; resource() copies the bytes out, so its result may outlive it.
struct loaded_image {
    HMODULE module = LoadLibraryExW(editor_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ~loaded_image() { FreeLibrary(module); }
    std::string resource(LPCWSTR type, LPCWSTR name) const {
        const HRSRC found = FindResourceW(module, name, type);
        // A missing resource becomes an empty string, which fails the search for a setting instead
        // of reading through a null pointer.
        if (found == nullptr) return {};
        const HGLOBAL data = LoadResource(module, found);
        return {static_cast<const char*>(LockResource(data)), SizeofResource(module, found)};
    }
};

TEST(ProgramFile, IsAConsoleProgramWithItsManifest) {
    const loaded_image image;
    ASSERT_NE(image.module, nullptr);
    // RT_MANIFEST, the manifest of the process.
    const std::string manifest = image.resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ;
    // The settings are sought as plain text, so a manifest that means the same but is spelled
    // differently, in its quotes or spaces for example, fails too.
    for (const char* setting :
         {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
          "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", "level=\"asInvoker\""}) {
        EXPECT_NE(manifest.find(setting), std::string::npos) << setting << " is not in\n" << manifest;
    }
    // The subsystem as the loader reads it from the program's headers.
    const auto base = reinterpret_cast<const unsigned char*>(reinterpret_cast<ULONG_PTR>(image.module) & ~ULONG_PTR{3});
    // The low two bits of a data file handle are flags, not address, so they are masked off to
    // reach the first byte of the file. The DOS header there holds in e_lfanew the offset of the
    // NT headers.
    const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

TEST(ProgramFile, CarriesTheVersionOfTheBuild) {
    const std::wstring path = editor_path();
    DWORD ignored = 0;
    // The size is 0 when the file has no version resource, and the assertion below then stops the
    // test before anything is read.
    std::string info(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    // The query sets text to point into info, so the value is copied; a name that is absent gives
    // an empty string. Each wide character is narrowed to one char, which keeps ASCII values
    // intact.
    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT size = 0;
        // The block's name is the language, 0409 for US English, and the code page, 04B0 for
        // Unicode (1200), both in hexadecimal.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &size)) return std::string();
        return std::string(text, text + wcslen(text));
    };
    EXPECT_EQ(value(L"ProductName"), "zerariri");
    EXPECT_EQ(value(L"ProductVersion"), ZERARIRI_VERSION);
    EXPECT_EQ(value(L"FileVersion"), ZERARIRI_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), "zerariri.exe");
    EXPECT_NE(value(L"FileDescription").find("rida.ini"), std::string::npos);

    // The numeric version is stored apart from the strings above and could differ from them, so it
    // is checked too.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    // Each half holds two 16-bit numbers: 0x00010002 and 0x00030000 give "1.2.3". The fourth
    // number, the low word of the second half, is not compared.
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, ZERARIRI_VERSION);
}

}  // namespace
