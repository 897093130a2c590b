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
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "tables/BeanBuilder.h"
#include "tables/LocalBean.h"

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
        // Files are usually in key order: the end hint makes each insert O(1) then.
        for (const std::shared_ptr<T>& bean : beans) beansMap.insert_or_assign(beansMap.end(), GetBeanKey(*bean), bean);
    }

    void initialise() {
        ReadFromFile();
        ArrangeElements();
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
            auto bytes = std::make_shared<const LocalBean::Bytes>(std::move(*loaded));
            const int count = GetElementCount(*bytes);
            int pos = 4;
            // A count larger than the file could hold reserves no more than it can.
            if (count > 0)
                beans.reserve(beans.size() + std::min<std::size_t>(static_cast<std::size_t>(count), bytes->size() / 2));
            const bool factoryMakesT = FactoryMakesT(*builder);
            for (int i = 0; i < count; ++i) {
                std::shared_ptr<T> bean = MakeBean(*builder, factoryMakesT);
                if (!bean) throw std::bad_cast();
                pos = bean->readFromBytes(bytes, pos);
                beans.push_back(bean);
                if (pos < 0) {
                    // Where the next record starts is unknown, so reading stops here.
                    Log::Error("read resource file failed :: " + path);
                    return false;
                }
            }
            return true;
        } catch (const std::exception& e) {
            Log::Info(e.what());
            return false;
        }
    }

    // A record from the class's factory; made in one allocation when the
    // factory makes exactly a T (the usual case, checked once per read).
    static std::shared_ptr<T> MakeBean(const BeanBuilder& builder, bool factoryMakesT) {
        if constexpr (std::is_default_constructible_v<T>)
            if (factoryMakesT) return std::make_shared<T>();
        return std::dynamic_pointer_cast<T>(std::shared_ptr<LocalBean>(builder.createBean()));
    }
    static bool FactoryMakesT(const BeanBuilder& builder) {
        std::unique_ptr<LocalBean> sample = builder.createBean();
        return sample && typeid(*sample) == typeid(T);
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
    const std::vector<std::shared_ptr<T>>& GetAllElement() const { return beans; }

    // The record under `key`, or null with a warning.
    std::shared_ptr<T> GetElementById(Key key) const {
        auto it = beansMap.find(key);
        if (it != beansMap.end()) return it->second;
        Log::Warning(FullClassName() + " find element Error key = " + std::to_string(key));
        return nullptr;
    }

protected:
    LocalModel() = default;

    std::vector<std::shared_ptr<T>> beans;
    std::map<Key, std::shared_ptr<T>> beansMap;

private:
    std::string FullClassName() const {
        const char* mangled = typeid(*this).name();
        int status = 0;
        char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : mangled;
        std::free(name);
        return out;
    }
};
