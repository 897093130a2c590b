// A table model's rows in file order. The list holds the rows' store once;
// each row it hands out is a shared_ptr made on demand that shares that one
// owner, so a row kept after its model is gone keeps the store (and the file
// bytes its texts view) alive, while the list itself costs one pointer a row
// and no count a row.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <typename T, typename Key>
class LocalModel;

template <typename T>
class TableRows {
public:
    using value_type = std::shared_ptr<T>;
    using size_type = std::size_t;

    // Rows are handed out by value: `const auto& row : rows` binds each one.
    class iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = std::shared_ptr<T>;
        using difference_type = std::ptrdiff_t;
        using reference = std::shared_ptr<T>;

        iterator() = default;
        std::shared_ptr<T> operator*() const { return m_rows->Share(m_at); }
        std::shared_ptr<T> operator[](difference_type n) const { return m_rows->Share(m_at + n); }

        iterator& operator++() { return ++m_at, *this; }
        iterator operator++(int) { return {m_rows, m_at++}; }
        iterator& operator--() { return --m_at, *this; }
        iterator operator--(int) { return {m_rows, m_at--}; }
        iterator& operator+=(difference_type n) { return m_at += n, *this; }
        iterator& operator-=(difference_type n) { return m_at -= n, *this; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) {
            return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.m_at <=> b.m_at; }

    private:
        friend class TableRows;
        iterator(const TableRows* rows, std::size_t at) : m_rows(rows), m_at(at) {}
        const TableRows* m_rows = nullptr;
        std::size_t m_at = 0;
    };
    using const_iterator = iterator;

    std::size_t size() const noexcept { return m_rows.size(); }
    bool empty() const noexcept { return m_rows.empty(); }

    std::shared_ptr<T> operator[](std::size_t i) const { return Share(i); }
    std::shared_ptr<T> at(std::size_t i) const {
        if (i >= m_rows.size())
            throw std::out_of_range("table row " + std::to_string(i) + " of " + std::to_string(m_rows.size()));
        return Share(i);
    }
    std::shared_ptr<T> front() const { return Share(0); }
    std::shared_ptr<T> back() const { return Share(m_rows.size() - 1); }

    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, m_rows.size()}; }

private:
    template <typename, typename>
    friend class LocalModel;

    std::shared_ptr<T> Share(std::size_t i) const { return std::shared_ptr<T>(m_owner, m_rows[i]); }

    std::vector<T*> m_rows;
    // Owns every row listed.
    std::shared_ptr<void> m_owner;
};
