#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <chrono>
#include <vector>

// Types `typed` into a filter box a character at a time and deletes it
// again, `rounds` times, the events handled (the tree laid out and drawn)
// after each keystroke; the milliseconds of each keystroke.
inline std::vector<double> TypeAndErase(QLineEdit& box, const QString& typed, int rounds)
{
    std::vector<double> keys;
    const auto key = [&](qsizetype length) {
        const auto start = std::chrono::steady_clock::now();
        box.setText(typed.left(length));
        QCoreApplication::processEvents();
        keys.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    for (int round = 0; round < rounds; ++round)
    {
        for (qsizetype n = 1; n <= typed.size(); ++n)
            key(n);
        for (qsizetype n = typed.size() - 1; n >= 0; --n)
            key(n);
    }
    return keys;
}
