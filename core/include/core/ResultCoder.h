#pragma once

#include <memory>
#include <string>
#include <utility>

namespace brindova {

// The outside component that turns the result text into the code the player copies.
// Game over creates one instance, makes one call and releases it.
class ResultCoder {
public:
    virtual ~ResultCoder() = default;
    // Takes the text by value and returns a new text; throws when it cannot make a code.
    virtual std::string MakeCode(std::string text) = 0;
};

class ResultCoderFactory {
public:
    virtual ~ResultCoderFactory() = default;
    virtual std::unique_ptr<ResultCoder> create() = 0;
};

// Serves any class with a MakeCode(std::string) as the game's result coder, so the coder
// library needs to know nothing of the game.
template <class Coder>
class ResultCoderFactoryOf : public ResultCoderFactory {
public:
    std::unique_ptr<ResultCoder> create() override { return std::make_unique<Adapter>(); }

private:
    class Adapter : public ResultCoder {
    public:
        std::string MakeCode(std::string text) override { return m_coder.MakeCode(std::move(text)); }

    private:
        Coder m_coder;
    };
};

} // namespace brindova
