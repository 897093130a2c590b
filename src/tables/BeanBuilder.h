// What a table model needs from a record class: fresh records to read into and
// the name of the table's data file.
#pragma once

#include <memory>
#include <string>

class LocalBean;

class BeanBuilder {
public:
    virtual ~BeanBuilder() = default;
    virtual std::unique_ptr<LocalBean> createBean() const = 0;
    virtual std::string GetFilename() const = 0;
};
