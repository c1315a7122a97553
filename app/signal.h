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
        entries_->push_back(entry);
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> weakList = entries_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Connection([weakList, weakEntry] {
            auto list = weakList.lock();
            auto e = weakEntry.lock();
            if (!list || !e) return;
            e->alive = false;
            std::erase(*list, e);
        });
    }

    void emit(Args... args) const {
        auto snapshot = *entries_;
        for (auto& e : snapshot)
            if (e->alive) e->slot(args...);
    }

    bool empty() const { return entries_->empty(); }

private:
    struct Entry {
        Slot slot;
        bool alive;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> entries_ =
        std::make_shared<std::vector<std::shared_ptr<Entry>>>();
};

} // namespace pk
