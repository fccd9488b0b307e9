// asset_table_gen: turns a folder (the web client's production build) into an embedded asset
// table: a C++ source with a perfect-hash index and the list of script hashes, plus a binary
// blob of Brotli-compressed file contents that the source includes with ".incbin".
//
// Usage: asset_table_gen INPUT_DIR OUTPUT_CPP OUTPUT_BLOB FUNCTION_NAME [BROTLI_QUALITY]
// The output is deterministic: the same folder always gives the same files.

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "context/asset_hash.h"
#include "perfect_hash.h"

namespace fs = std::filesystem;
using qv::host::assets::Displacement;

namespace {

struct File {
    std::string path;  // "/assets/x.js"
    std::uint64_t offset = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t size = 0;
};

bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

bool compress(const std::string& input, int quality, std::string& out) {
    std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
    if (size == 0) size = input.size() + 1024;
    out.resize(size);
    if (BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                              reinterpret_cast<const std::uint8_t*>(input.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE) {
        return false;
    }
    out.resize(size);
    return true;
}

std::string sha256(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// A C++ string literal; octal escapes never swallow the following character the way "\x" does.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c >= 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

bool is_script(const std::string& path) {
    const auto ends_with = [&](std::string_view suffix) {
        return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return ends_with(".js") || ends_with(".mjs");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 6) {
        std::cerr << "usage: asset_table_gen INPUT_DIR OUTPUT_CPP OUTPUT_BLOB FUNCTION_NAME [BROTLI_QUALITY]\n";
        return 2;
    }
    const fs::path input = argv[1];
    const fs::path output_cpp = argv[2];
    const fs::path output_blob = argv[3];
    const std::string function = argv[4];
    const int quality = argc == 6 ? std::stoi(argv[5]) : BROTLI_MAX_QUALITY;

    std::error_code ec;
    if (!fs::is_directory(input, ec)) {
        std::cerr << "asset_table_gen: " << input << " is not a folder: build the web client first (cd web-client && npx vite build)\n";
        return 1;
    }

    std::vector<File> files;
    for (auto it = fs::recursive_directory_iterator(input, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        files.push_back(File{.path = "/" + fs::relative(it->path(), input).generic_string()});
    }
    if (ec) {
        std::cerr << "asset_table_gen: cannot list " << input << ": " << ec.message() << '\n';
        return 1;
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });

    std::string blob;
    std::vector<std::string> script_hashes;
    for (File& file : files) {
        std::string content;
        std::string packed;
        if (!read_file(input / file.path.substr(1), content)) {
            std::cerr << "asset_table_gen: cannot read " << file.path << '\n';
            return 1;
        }
        if (content.size() > UINT32_MAX || !compress(content, quality, packed)) {
            std::cerr << "asset_table_gen: cannot compress " << file.path << '\n';
            return 1;
        }
        file.offset = blob.size();
        file.compressed_size = static_cast<std::uint32_t>(packed.size());
        file.size = static_cast<std::uint32_t>(content.size());
        blob += packed;
        if (is_script(file.path)) script_hashes.push_back("'sha256-" + base64(sha256(content)) + "'");
    }
    std::sort(script_hashes.begin(), script_hashes.end());

    std::vector<std::string> paths;
    for (const File& file : files) paths.push_back(file.path);
    auto hash = qv::host::assets::build_perfect_hash(paths);
    if (!hash) {
        std::cerr << "asset_table_gen: " << hash.error() << '\n';
        return 1;
    }
    const std::uint64_t key = hash->key;
    const std::vector<Displacement>& displacements = hash->displacements;
    // Entries in slot order: slot i holds the path whose displaced hash is i.
    std::vector<const File*> slots(files.size(), nullptr);
    for (std::size_t i = 0; i < files.size(); ++i) slots[hash->slot_of_path[i]] = &files[i];

    {
        std::ofstream out(output_blob, std::ios::binary | std::ios::trunc);
        out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
        if (!out) {
            std::cerr << "asset_table_gen: cannot write " << output_blob << '\n';
            return 1;
        }
    }

    const std::string blob_symbol = "qv_asset_blob_" + function;
    std::string blob_path = fs::absolute(output_blob).string();
    std::string escaped_blob_path;
    for (char c : blob_path) {
        if (c == '"' || c == '\\') escaped_blob_path.push_back('\\');
        escaped_blob_path.push_back(c);
    }

    std::ostringstream cpp;
    cpp << "// Generated by asset_table_gen from " << input.generic_string() << "; do not edit.\n"
        << "// " << files.size() << " files, " << blob.size() << " compressed bytes, blob sha256 "
        << hex(sha256(blob)) << "\n\n"
        << "#include <array>\n#include <string_view>\n\n#include \"context/asset_table.h\"\n\n"
        << "// The compressed bytes are assembled straight into read-only data.\n"
        << "__asm__(\".section .rodata\\n\"\n"
        << "        \".balign 16\\n\"\n"
        << "        \".globl " << blob_symbol << "\\n\"\n"
        << "        \".hidden " << blob_symbol << "\\n\"\n"
        << "        \"" << blob_symbol << ":\\n\"\n"
        << "        \".incbin \\\"" << escaped_blob_path << "\\\"\\n\"\n"
        << "        \".byte 0\\n\"\n"
        << "        \".previous\\n\");\n"
        << "extern \"C\" const unsigned char " << blob_symbol << "[];\n\n"
        << "namespace qv::host::assets {\nnamespace {\n\n"
        << "constexpr std::array<Displacement, " << displacements.size() << "> kDisplacements = {{\n";
    for (const Displacement& d : displacements) cpp << "    {" << d.d1 << "u, " << d.d2 << "u},\n";
    cpp << "}};\n\nconstexpr std::array<Entry, " << slots.size() << "> kEntries = {{\n";
    for (const File* file : slots) {
        cpp << "    {" << literal(file->path) << ", " << file->offset << "u, " << file->compressed_size << "u, "
            << file->size << "u},\n";
    }
    cpp << "}};\n\nconstexpr std::array<std::string_view, " << script_hashes.size() << "> kScriptHashes = {{\n";
    for (const std::string& script_hash : script_hashes) cpp << "    " << literal(script_hash) << ",\n";
    cpp << "}};\n\n}  // namespace\n\n"
        << "const Table& " << function << "() {\n"
        << "    static const Table table{" << key << "ull, kDisplacements, kEntries, " << blob_symbol
        << ", kScriptHashes, {}};\n"
        << "    return table;\n}\n\n}  // namespace qv::host::assets\n";

    std::ofstream out(output_cpp, std::ios::trunc);
    out << cpp.str();
    if (!out) {
        std::cerr << "asset_table_gen: cannot write " << output_cpp << '\n';
        return 1;
    }
    return 0;
}
