// The records of one configuration table, read once from "ExcelData/<name>" and
// kept in file order, with an index by key in which the last record of a key
// wins. A concrete model calls initialise() from its own constructor: the base
// cannot, as GetBuilder() does not dispatch to the derived class from there.
#pragma once

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "tables/BeanBuilder.h"
#include "tables/LocalBean.h"
#include "tables/TableKeyIndex.h"
#include "tables/TableOwnership.h"
#include "tables/TableRows.h"
#include "tables/TableText.h"

template <typename T, typename Key>
class LocalModel {
public:
    virtual ~LocalModel() = default;
    LocalModel(const LocalModel&) = delete;
    LocalModel& operator=(const LocalModel&) = delete;

    // A new, empty record of class T: the factory of records and the source of the file name.
    virtual std::unique_ptr<BeanBuilder> GetBuilder() const = 0;
    virtual Key GetBeanKey(const T& bean) const = 0;
    virtual void ArrangeElements() {
        // The read indexed the keys as it took them: when that covers the whole
        // list, it is the index.
        if (m_readKeys && m_readKeys->first == 0 && m_readKeys->taken == beans.size() && beansMap.empty()) {
            beansMap = std::move(m_readKeys->index);
            beansMap.Seal();
            return;
        }
        beansMap.reserve(beans.size());
        const std::vector<T*>& rows = beans.m_rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The records are far bigger than their keys: fetch ahead.
            if (i + kPrefetchAhead < rows.size()) __builtin_prefetch(rows[i + kPrefetchAhead]);
            beansMap.Add(GetBeanKey(*rows[i]), i);
        }
        beansMap.Seal();
    }

    void initialise() {
        // The read takes each record's key while the record is at hand, so
        // that indexing need not visit every record again.
        m_readKeys.emplace();
        ReadFromFile();
        ArrangeElements();
        m_readKeys.reset();
    }

    static std::string GetDbFileName(const std::string& filename) { return "ExcelData/" + filename; }

    // True when the file was read to the end. On a failure the records read
    // before it stay.
    bool ReadFromFile() {
        std::unique_ptr<BeanBuilder> builder = GetBuilder();
        const std::string path = GetDbFileName(builder->GetFilename());
        try {
            std::optional<LocalBean::Bytes> loaded;
            if (Resources::Exists(path)) loaded = Resources::LoadBytes(path);
            if (!loaded || loaded->empty()) {
                Log::Error("Config file:" + path + " not Find");
                return false;
            }
            auto store = std::make_shared<Store>();
            store->bytes = std::move(*loaded);
            // Rows listed from an earlier read stay listed: their store lives on in this one.
            if (!beans.empty()) store->earlier = std::move(beans.m_owner);
            beans.m_owner = store;
            std::vector<T*>& rows = beans.m_rows;
            const LocalBean::Bytes& bytes = store->bytes;
            const int count = GetElementCount(bytes);
            int pos = 4;
            // Every record takes at least its two length bytes, so a count larger
            // than the file could hold reserves no more than it can.
            const auto fits = [&](int left) {
                return std::min<std::size_t>(static_cast<std::size_t>(left),
                                             (bytes.size() - static_cast<std::size_t>(pos)) / 2 + 1);
            };
            if (count > 0) rows.reserve(rows.size() + fits(count));
            if (m_readKeys) {
                *m_readKeys = ReadKeys{rows.size(), 0, {}};
                if (count > 0) m_readKeys->index.reserve(fits(count));
            }
            // The records live in the store, as long as the bytes, so each refers to
            // the bytes without owning them (owning them would hold the store from
            // inside it).
            const std::shared_ptr<const LocalBean::Bytes> unowned(std::shared_ptr<void>(), &bytes);
            if (FactoryMakesT(*builder)) {
                if constexpr (std::is_default_constructible_v<T> && std::is_move_constructible_v<T>) {
                    // Exactly T: side by side in blocks, and the texts view the bytes.
                    const std::uint8_t* const base = bytes.data();
                    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()),
                                                                    std::numeric_limits<std::int32_t>::max());
                    for (int i = 0; i < count;) {
                        // Blocks double up to a limit, so a count the file cannot
                        // hold costs little before the read fails.
                        const std::size_t grown =
                            store->chunks.empty() ? kFirstChunkRecords : 2 * store->chunks.back().Capacity();
                        Block& chunk = store->chunks.emplace_back(std::min({fits(count - i), grown, kChunkRecords}));
                        for (; i < count && !chunk.Full(); ++i) {
                            T& bean = chunk.Add();
                            try {
                                pos = bean.template readFromKeptBytes<T>(unowned, base, end, pos);
                            } catch (...) {
                                chunk.RemoveLast();
                                throw;
                            }
                            rows.push_back(&bean);
                            if (m_readKeys) m_readKeys->Add(GetBeanKey(bean), rows.size() - 1);
                            if (pos < 0) return ReadFailed(path);
                        }
                    }
                    return true;
                }
            }
            // Records of a class the factory makes: each on its own.
            for (int i = 0; i < count; ++i) {
                std::unique_ptr<LocalBean> made = builder->createBean();
                T* bean = dynamic_cast<T*>(made.get());
                if (!bean) throw std::bad_cast();
                store->made.push_back(std::move(made));
                pos = bean->readFromBytes(unowned, pos);
                rows.push_back(bean);
                if (m_readKeys) m_readKeys->Add(GetBeanKey(*bean), rows.size() - 1);
                if (pos < 0) return ReadFailed(path);
            }
            return true;
        } catch (const std::exception& e) {
            Log::Info(e.what());
            return false;
        }
    }

    // True when the factory makes exactly a T (the usual case), whose records
    // can then be made side by side in one block.
    static bool FactoryMakesT(const BeanBuilder& builder) {
        const std::unique_ptr<LocalBean> sample = builder.createBean();
        if (!sample) return false;
        const LocalBean& made = *sample;
        return typeid(made) == typeid(T);
    }

    // The big-endian record count in the first four bytes.
    int GetElementCount(const LocalBean::Bytes& raws) const {
        if (raws.size() < 4)
            throw std::out_of_range(GetDbFileName(GetBuilder()->GetFilename()) + ": the record count needs 4 bytes, " +
                                    std::to_string(raws.size()) + " bytes in all");
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(raws[0]) << 24 |
                                         static_cast<std::uint32_t>(raws[1]) << 16 |
                                         static_cast<std::uint32_t>(raws[2]) << 8 | raws[3]);
    }

    // The live list, in file order, duplicates kept.
    const TableRows<T>& GetAllElement() const { return beans; }

    // The record under `key`, or null with a warning.
    std::shared_ptr<T> GetElementById(Key key) const {
        if (const std::size_t at = beansMap.Find(key); at != TableKeyIndex<Key>::kNone) return beans[at];
        Log::Warning(FullClassName() + " find element Error key = " + std::to_string(key));
        return nullptr;
    }

protected:
    LocalModel() = default;

    TableRows<T> beans;
    // Key to position in `beans`.
    TableKeyIndex<Key> beansMap;

private:
    // Records side by side, made in place and never moved. They are exactly
    // T, so they are made and destroyed without a call through the vtable.
    class Block {
    public:
        explicit Block(std::size_t capacity)
            : m_items(static_cast<T*>(::operator new(capacity * sizeof(T), kAlign))), m_capacity(capacity) {}
        Block(Block&& other) noexcept
            : m_items(std::exchange(other.m_items, nullptr)),
              m_size(std::exchange(other.m_size, 0)),
              m_capacity(std::exchange(other.m_capacity, 0)) {}
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        Block& operator=(Block&&) = delete;
        ~Block() {
            // Forwards, the way the hardware fetches ahead.
            for (std::size_t i = 0; i < m_size; ++i) m_items[i].T::~T();
            if (m_items) ::operator delete(m_items, kAlign);
        }
        // The records end with the block's memory, unvisited: only for records
        // that are known to own nothing.
        void Forget() noexcept { m_size = 0; }

        bool Full() const { return m_size == m_capacity; }
        std::size_t Capacity() const { return m_capacity; }
        // Default-initialised, not zeroed first: every field has its initialiser.
        T& Add() {
            T* made = ::new (static_cast<void*>(m_items + m_size)) T;
            ++m_size;
            return *made;
        }
        void RemoveLast() { m_items[--m_size].T::~T(); }

    private:
        // On cache lines: a record of a line's size then takes one line.
        static constexpr std::align_val_t kAlign{std::max<std::size_t>(alignof(T), 64)};
        T* m_items;
        std::size_t m_size = 0;
        std::size_t m_capacity;
    };

    // True when a T can own nothing but its texts and its file reference,
    // whose every taking of memory TableOwnership counts: its fields are all
    // listed (they fill the record as the list lays them out), and each is
    // a text or needs no destructor.
    static constexpr bool RowsOwnOnlyWhatIsCounted() {
        if constexpr (ListsTableFields<T>) {
            return std::apply(
                [](const auto&... f) {
                    constexpr auto up = [](std::size_t at, std::size_t align) {
                        return (at + align - 1) / align * align;
                    };
                    std::size_t end = sizeof(LocalBean);
                    bool plain = true;
                    const auto add = [&]<typename F, typename C>(F C::*) {
                        plain = plain && (std::is_trivially_destructible_v<F> || std::is_same_v<F, TableText>);
                        end = up(end, alignof(F)) + sizeof(F);
                    };
                    (add(std::remove_cvref_t<decltype(f)>::member), ...);
                    return plain && up(end, alignof(T)) == sizeof(T);
                },
                T::TableFields());
        }
        return false;
    }

    // One read's file bytes and the records made from them (the records go first).
    struct Store {
        // Taken before any record is made.
        std::uint64_t ownedBefore = TableOwnership::Now();
        LocalBean::Bytes bytes;
        std::vector<Block> chunks;
        std::vector<std::unique_ptr<LocalBean>> made;
        std::shared_ptr<void> earlier;

        Store() = default;
        Store(const Store&) = delete;
        Store& operator=(const Store&) = delete;
        ~Store() {
            // Nothing anywhere came to own memory since the records were made:
            // none of them owns any, so freeing them is all there is to do.
            if constexpr (RowsOwnOnlyWhatIsCounted())
                if (TableOwnership::Now() == ownedBefore)
                    for (Block& chunk : chunks) chunk.Forget();
        }
    };
    static constexpr std::size_t kFirstChunkRecords = 1 << 10;
    static constexpr std::size_t kChunkRecords = 1 << 16;
    static constexpr std::size_t kPrefetchAhead = 16;

    // The keys of beans[first...], taken by the read in initialise(), indexed.
    struct ReadKeys {
        std::size_t first = 0;
        std::size_t taken = 0;
        TableKeyIndex<Key> index;
        void Add(const Key& key, std::size_t position) {
            index.Add(key, position);
            ++taken;
        }
    };
    std::optional<ReadKeys> m_readKeys;

    static bool ReadFailed(const std::string& path) {
        // Where the next record starts is unknown, so reading stops here.
        Log::Error("read resource file failed :: " + path);
        return false;
    }

    std::string FullClassName() const {
        const char* mangled = typeid(*this).name();
        int status = 0;
        char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : mangled;
        std::free(name);
        return out;
    }
};
