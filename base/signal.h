// A small observer list: models announce changes, views (and tests) listen.
//
// Connecting returns a Connection that disconnects when it is destroyed, so a
// window that goes away never leaves a dangling listener behind. Emitting
// while listeners connect or disconnect is safe: a listener added during an
// emission is not called for it, one removed during it is not called either.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pk {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }

    void reset() {
        if (disconnect_) std::exchange(disconnect_, nullptr)();
    }

private:
    std::function<void()> disconnect_;
};

template <typename... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(Slot slot) {
        auto entry = std::make_shared<Entry>(Entry{std::move(slot), true});
        auto next = std::make_shared<List>(*holder_->list);
        next->push_back(entry);
        holder_->list = std::move(next);
        std::weak_ptr<Holder> weakHolder = holder_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Connection([weakHolder, weakEntry] {
            auto holder = weakHolder.lock();
            auto e = weakEntry.lock();
            if (!holder || !e) return;
            e->alive = false;
            auto next = std::make_shared<List>(*holder->list);
            std::erase(*next, e);
            holder->list = std::move(next);
        });
    }

    // The listeners are kept in a list that is replaced, never changed, when
    // one connects or disconnects: an emission walks the list it started
    // with, without copying it.
    void emit(Args... args) const {
        std::shared_ptr<const List> snapshot = holder_->list;
        for (const auto& e : *snapshot)
            if (e->alive) e->slot(args...);
    }

    bool empty() const { return holder_->list->empty(); }

private:
    struct Entry {
        Slot slot;
        bool alive;
    };
    using List = std::vector<std::shared_ptr<Entry>>;
    struct Holder {
        std::shared_ptr<const List> list = std::make_shared<const List>();
    };
    std::shared_ptr<Holder> holder_ = std::make_shared<Holder>();
};

} // namespace pk
