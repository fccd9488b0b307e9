#pragma once
// Parsed and validated documents by query text, least recently used dropped first: clients
// send the same few queries over and over, so most requests skip parsing and validation.
//
// Threading: all members are safe to call from any thread (one mutex).

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "graphql/ast.h"

namespace qv::graphql {

class DocumentCache {
public:
    explicit DocumentCache(std::size_t capacity) : capacity_(capacity) {}

    std::shared_ptr<const Document> find(std::string_view query) {
        std::lock_guard lock(mu_);
        auto it = index_.find(query);
        if (it == index_.end()) {
            return nullptr;
        }
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
    }

    void insert(std::string_view query, std::shared_ptr<const Document> doc) {
        if (capacity_ == 0) {
            return;
        }
        std::lock_guard lock(mu_);
        if (index_.count(query) != 0) {
            return;
        }
        lru_.emplace_front(std::string(query), std::move(doc));
        index_.emplace(lru_.front().first, lru_.begin());
        if (lru_.size() > capacity_) {
            index_.erase(lru_.back().first);
            lru_.pop_back();
        }
    }

private:
    using Entry = std::pair<std::string, std::shared_ptr<const Document>>;
    std::size_t capacity_;
    std::mutex mu_;
    std::list<Entry> lru_;
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace qv::graphql
