// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// Owns one directory for the object's lifetime. Copying is deleted because two owners would both
// remove the same tree.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hopbeat-tmp-XXXXXX").string();
        // mkdtemp() overwrites the six X's in place, so it needs the string's own writable buffer,
        // and `pattern` names the real folder only after the call succeeds.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken the folder's write permission away, which would stop its entries
        // being deleted, so the owner's rights come back first. The error_code overloads keep the
        // destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    static void WriteText(const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static std::string ReadText(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Names in the folder other than `except`, for checking what was left behind.
    std::vector<std::string> OtherNames(const std::string& except = {}) const {
        std::vector<std::string> names;
        // The iterator does not descend, so a subfolder counts as one name, and the order of the
        // names is unspecified.
        for (auto& entry : std::filesystem::directory_iterator(m_path))
            if (entry.path().filename() != except) names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path m_path;
};
