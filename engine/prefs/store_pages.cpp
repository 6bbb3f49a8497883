/*
 * Recovers preference rows straight from the bytes of a SQLite file, without following the tree
 * that links its pages. read() checks the header, collects the free list, then visits the
 * remaining pages in turn; readPage() rebuilds the payloads of index-page cells, decodeRecord()
 * splits them into columns and StoreFile::value() types them. keep() gathers the results, and keys
 * with an unreadable or contradictory copy end up in lostKeys instead of values. Page numbers
 * start at 1, so page p begins at (p - 1) * pageSize.
 */
#include "engine/prefs/store_pages.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <set>

#include "engine/prefs/store_file.h"

namespace engine {
namespace {

constexpr std::string_view MAGIC("SQLite format 3\0", 16);
constexpr std::size_t FILE_HEADER_SIZE = 100;
constexpr std::size_t PAGE_SIZE_AT = 16;
constexpr std::size_t RESERVED_AT = 20;
constexpr std::size_t CHANGE_COUNTER_AT = 24;
constexpr std::size_t PAGE_COUNT_AT = 28;
constexpr std::size_t FIRST_TRUNK_AT = 32;
constexpr std::size_t APPLICATION_ID_AT = 68;
constexpr std::size_t VALID_FOR_AT = 92;
constexpr std::uint8_t INTERIOR_INDEX_PAGE = 2;
constexpr std::uint8_t LEAF_INDEX_PAGE = 10;
constexpr std::size_t MIN_PAGE_SIZE = 512;
constexpr std::size_t MAX_PAGE_SIZE = 65536;
/// The prefs table's columns: key, type, value.
constexpr std::size_t COLUMNS = 3;

/// Bounds-checked big-endian reads over the file's bytes.
struct Bytes {
    std::string_view data;

    bool has(std::size_t at, std::size_t n) const {
        // Written as a subtraction because at + n could wrap round for a huge n taken from a
        // damaged file.
        return at <= data.size() && n <= data.size() - at;
    }
    std::uint32_t be(std::size_t at, int n) const {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            value = value << 8 | static_cast<std::uint8_t>(data[at + static_cast<std::size_t>(i)]);
        }
        return value;
    }
    /// A SQLite varint at `at`, read no further than `end`; advances `at`.
    std::optional<std::uint64_t> varint(std::size_t& at, std::size_t end) const {
        std::uint64_t value = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= end || at >= data.size()) {
                return std::nullopt;
            }
            const auto byte = static_cast<std::uint8_t>(data[at++]);
            // The ninth byte gives all its 8 bits, making 8 * 7 + 8 = 64; the earlier ones give 7
            // and a continue flag. 0x81 0x00 reads as 1 << 7 | 0 = 128.
            if (i == 8) {
                return value << 8 | byte;
            }
            value = value << 7 | (byte & 0x7f);
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }
};

/// One column of a record: its serial type and bytes.
struct Field {
    std::uint64_t serialType = 0;
    std::string_view bytes;
};

std::size_t fieldSize(std::uint64_t serialType) {
    static constexpr std::size_t INTEGER_SIZES[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (serialType < 10) {
        return INTEGER_SIZES[serialType];
    }
    // From 12 on, even types are blobs and odd ones text, and the division suits both: 18 and 19
    // each mean 3 bytes. Types 10 and 11 would wrap round, so decodeRecord refuses them first.
    return static_cast<std::size_t>((serialType - 12) / 2);
}

/// The columns of a record, or nothing when it is not a record of the prefs table's shape.
/// Only the first `wanted` columns must be whole (the key alone reads from a cut payload).
std::optional<std::vector<Field>> decodeRecord(std::string_view payload, std::size_t wanted) {
    const Bytes bytes{payload};
    std::size_t at = 0;
    const auto headerSize = bytes.varint(at, payload.size());
    // The header size counts its own varint. Key "abc", type "int" and value 5 have the header 04
    // 13 13 01 (hex), so the body starts at byte 4 with "abc", then "int", then one byte for the
    // 5.
    if (!headerSize || *headerSize > payload.size() || *headerSize < at) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> types;
    while (at < *headerSize) {
        const auto type = bytes.varint(at, *headerSize);
        if (!type || *type == 10 || *type == 11) {
            return std::nullopt;
        }
        types.push_back(*type);
    }
    if (types.size() != COLUMNS) {
        return std::nullopt;
    }
    std::vector<Field> fields;
    std::size_t body = *headerSize;
    for (std::size_t i = 0; i < wanted; ++i) {
        const std::size_t size = fieldSize(types[i]);
        if (!bytes.has(body, size)) {
            return std::nullopt;
        }
        fields.push_back({types[i], payload.substr(body, size)});
        body += size;
    }
    return fields;
}

bool isText(const Field& field) {
    return field.serialType >= 13 && field.serialType % 2 == 1;
}

/// A field as the column StoreFile reads values from.
std::optional<StoreFile::Column> column(const Field& field) {
    StoreFile::Column c;
    const Bytes bytes{field.bytes};
    if (field.serialType == 0) {
        c.kind = StoreFile::Column::NUL;
    } else if (field.serialType == 8 || field.serialType == 9) {
        c.kind = StoreFile::Column::INTEGER;
        c.integer = static_cast<std::int64_t>(field.serialType - 8);
    } else if (field.serialType <= 6) {
        c.kind = StoreFile::Column::INTEGER;
        std::uint64_t raw = 0;
        for (char byte : field.bytes) {
            raw = raw << 8 | static_cast<std::uint8_t>(byte);
        }
        const unsigned bits = static_cast<unsigned>(field.bytes.size()) * 8;
        // Sign-extend the big-endian two's complement of `bits` bits.
        if (bits < 64 && (raw >> (bits - 1) & 1) != 0) {
            // One byte 0xFE gives raw = 254 and becomes -2. The 64-bit case is kept out because
            // shifting by the full width is undefined.
            raw |= ~std::uint64_t{0} << bits;
        }
        c.integer = static_cast<std::int64_t>(raw);
    } else if (field.serialType == 7) {
        c.kind = StoreFile::Column::REAL;
        c.real = std::bit_cast<double>(std::uint64_t{bytes.be(0, 4)} << 32 | bytes.be(4, 4));
    } else if (field.serialType >= 12) {
        c.kind = StoreFile::Column::TEXT;
        c.text = std::string(field.bytes);
    } else {
        return std::nullopt;
    }
    return c;
}

}  // namespace

// What readPage needs to know of the file: usable is the page size less its reserved tail, pages
// counts whole pages only, and free holds the free list's trunks and leaves.
struct StorePages::Layout {
    std::size_t pageSize = 0;
    std::size_t usable = 0;
    std::uint32_t pages = 0;
    std::set<std::uint32_t> free;
};

std::uint32_t StorePages::applicationId(std::string_view file) {
    const Bytes bytes{file};
    if (!bytes.has(0, FILE_HEADER_SIZE) || file.substr(0, MAGIC.size()) != MAGIC) {
        return 0;
    }
    return bytes.be(APPLICATION_ID_AT, 4);
}

StorePages StorePages::read(std::string_view file) {
    StorePages found;
    const Bytes bytes{file};
    if (!bytes.has(0, FILE_HEADER_SIZE) || file.substr(0, MAGIC.size()) != MAGIC) {
        return found;
    }
    Layout layout;
    // 65536 does not fit the two-byte field, so it is stored as 1.
    layout.pageSize = bytes.be(PAGE_SIZE_AT, 2) == 1 ? MAX_PAGE_SIZE : bytes.be(PAGE_SIZE_AT, 2);
    const std::size_t reserved = static_cast<std::uint8_t>(file[RESERVED_AT]);
    if (layout.pageSize < MIN_PAGE_SIZE || layout.pageSize > MAX_PAGE_SIZE ||
        (layout.pageSize & (layout.pageSize - 1)) != 0 || reserved + 480 > layout.pageSize) {
        return found;
    }
    layout.usable = layout.pageSize - reserved;
    layout.pages = static_cast<std::uint32_t>(file.size() / layout.pageSize);
    // The header's page count is valid only while the two counters agree; otherwise it is ignored.
    if (bytes.be(CHANGE_COUNTER_AT, 4) == bytes.be(VALID_FOR_AT, 4) &&
        bytes.be(PAGE_COUNT_AT, 4) > layout.pages) {
        found.missingPages = bytes.be(PAGE_COUNT_AT, 4) - layout.pages;
    }
    // The free list: trunk pages of leaf page numbers. A loop or a number beyond the file ends it.
    for (std::uint32_t trunk = bytes.be(FIRST_TRUNK_AT, 4);
         trunk >= 1 && trunk <= layout.pages && layout.free.insert(trunk).second;) {
        const std::size_t at = (trunk - 1) * layout.pageSize;
        const std::uint32_t leaves = bytes.be(at + 4, 4);
        // A trunk's first two 4-byte words are the next trunk and the leaf count, so 4096 usable
        // bytes leave room for 1022 leaves. A greater count is damage.
        if (leaves > layout.usable / 4 - 2) {
            break;
        }
        for (std::uint32_t i = 0; i < leaves; ++i) {
            layout.free.insert(bytes.be(at + 8 + 4 * i, 4));
        }
        trunk = bytes.be(at, 4);
    }
    for (std::uint32_t page = 1; page <= layout.pages; ++page) {
        // A free page can still hold old rows; reading it could bring back deleted keys or stale
        // values.
        if (layout.free.count(page) == 0) {
            found.readPage(file, layout, page);
        }
    }
    // Must wait for the last page: a later copy can still make a key unsure, and a good copy does
    // not rescue an unsure key.
    for (const std::string& key : found.unsure_) {
        found.values.erase(key);
        found.lostKeys.push_back(key);
    }
    return found;
}

void StorePages::readPage(std::string_view file, const Layout& layout, std::uint32_t page) {
    const Bytes bytes{file};
    const std::size_t start = (page - 1) * layout.pageSize;
    const std::size_t end = start + layout.usable;
    const std::size_t header = start + (page == 1 ? FILE_HEADER_SIZE : 0);
    const auto type = static_cast<std::uint8_t>(file[header]);
    if (type != LEAF_INDEX_PAGE && type != INTERIOR_INDEX_PAGE) {
        return;  // another table's page, an overflow page, or one damaged past knowing
    }
    const bool interior = type == INTERIOR_INDEX_PAGE;
    const std::size_t cells = bytes.be(header + 3, 2);
    const std::size_t pointers = header + (interior ? 12 : 8);
    if (pointers + 2 * cells > end) {
        return;
    }
    // How much of a payload a cell of an index page holds on the page itself.
    const std::size_t maxLocal = (layout.usable - 12) * 64 / 255 - 23;
    const std::size_t minLocal = (layout.usable - 12) * 32 / 255 - 23;
    for (std::size_t i = 0; i < cells; ++i) {
        // Cell offsets count from the start of the page, even on page 1, where the page header
        // sits 100 bytes in. An interior cell has a 4-byte child page number before its payload
        // size, yet carries a row too.
        std::size_t at = start + bytes.be(pointers + 2 * i, 2) + (interior ? 4 : 0);
        const auto size = at < end ? bytes.varint(at, end) : std::nullopt;
        if (!size || *size > std::uint64_t{layout.pages} * layout.usable) {
            continue;
        }
        std::size_t local = *size;
        if (*size > maxLocal) {
            // With 4096 usable bytes maxLocal is 1002 and minLocal 489. A payload of 5000 gives k
            // = 489 + 4511 % 4092 = 908, which stays local and leaves 4092, exactly one overflow
            // page; one of 2000 gives k = 2000, too much, so 489 stay.
            const std::size_t k = minLocal + (*size - minLocal) % (layout.usable - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        const bool overflows = local < *size;
        if (at + local + (overflows ? 4 : 0) > end) {
            continue;
        }
        std::string payload(file.substr(at, local));
        bool whole = true;
        if (overflows) {
            std::uint32_t next = bytes.be(at + local, 4);
            while (payload.size() < *size) {
                // The hop count is shared by the whole scan, so chains that loop in a damaged file
                // cannot keep it running without end.
                if (next < 1 || next > layout.pages || overflowHops_ >= 2 * layout.pages) {
                    whole = false;
                    break;
                }
                const std::size_t overflow = (next - 1) * layout.pageSize;
                const std::size_t n = std::min(layout.usable - 4, *size - payload.size());
                payload.append(file.substr(overflow + 4, n));
                next = bytes.be(overflow, 4);
                ++overflowHops_;
            }
        }
        // The fields point into payload, which must outlive them. From a cut payload the key alone
        // is enough to report it lost.
        const auto record = decodeRecord(payload, whole ? COLUMNS : 1);
        if (!record || !isText((*record)[0])) {
            continue;
        }
        std::string key((*record)[0].bytes);
        std::optional<PrefValue> value;
        if (whole && isText((*record)[1])) {
            if (const auto stored = column((*record)[2])) {
                value = StoreFile::value((*record)[1].bytes, *stored);
            }
        }
        keep(std::move(key), std::move(value));
    }
}

void StorePages::keep(std::string key, std::optional<PrefValue> value) {
    if (!value) {
        unsure_.insert(std::move(key));
        return;
    }
    const auto [found, added] = values.try_emplace(key, *value);
    // Equal copies are harmless, but with two different values nothing tells which is current. An
    // int 1 and a float 1.0 differ too.
    if (!added && found->second != *value) {
        unsure_.insert(std::move(key));
    }
}

}  // namespace engine
