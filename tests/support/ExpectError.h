#pragma once

// The error an action raises, for a test to check its kind and text:
//     const auto error = errorFrom<EFCreateError>([&] { form.Copier1Click(); });
//     QVERIFY2(error, "a file was copied onto itself");
//     QCOMPARE(error->message(), ...);
// An error of another kind goes on to the test runner, which reports it as a failure.

#include <optional>
#include <utility>

template<class Error, class Action> std::optional<Error> errorFrom(Action &&action)
{
    try {
        std::forward<Action>(action)();
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}
