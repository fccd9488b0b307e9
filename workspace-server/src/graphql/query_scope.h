#pragma once
// A hook around the resolvers of one query (or one subscription event), so a store can serve
// all of its reads from one snapshot instead of one implicit transaction per statement.
//
// Ownership: put into a request's Services by the application, which keeps it alive.
// Threading: enter() and leave() are called in pairs on the thread that runs the execution;
// implementations keep their state per thread.

namespace qv::graphql {

class QueryScope {
public:
    QueryScope() = default;
    QueryScope(const QueryScope&) = delete;
    QueryScope& operator=(const QueryScope&) = delete;
    virtual ~QueryScope() = default;

    virtual void enter() = 0;
    virtual void leave() = 0;
};

// Enters the request's scope, when it has one, for the lifetime of this object.
class QueryScopeGuard {
public:
    explicit QueryScopeGuard(QueryScope* scope) : scope_(scope) {
        if (scope_ != nullptr) {
            scope_->enter();
        }
    }
    ~QueryScopeGuard() {
        if (scope_ != nullptr) {
            scope_->leave();
        }
    }
    QueryScopeGuard(const QueryScopeGuard&) = delete;
    QueryScopeGuard& operator=(const QueryScopeGuard&) = delete;

private:
    QueryScope* scope_;
};

}  // namespace qv::graphql
