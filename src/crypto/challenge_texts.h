// The two fixed texts mixed into the login's derived challenges, one for each
// role. The simulated device includes this header too: both sides of the
// exchange must use the same bytes. Used without a terminating zero.
#pragma once

constexpr char peerChallengeText[] = "Tolvex peer challenge 0001";
constexpr unsigned int peerChallengeTextLength = sizeof peerChallengeText - 1; // 26

constexpr char authenticatorChallengeText[] = "Tolvex server challenge 0001";
constexpr unsigned int authenticatorChallengeTextLength =
    sizeof authenticatorChallengeText - 1; // 28
