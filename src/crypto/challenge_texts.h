// The two fixed texts mixed into the login's derived challenges, one for each
// role. The devices' own texts are not known to this project: these are its
// own choice, so the program logs in only to devices that use the same
// bytes, such as the simulated device, which includes this header too. Used
// without a terminating zero.
#pragma once

constexpr char peerChallengeText[] = "Tolvex peer challenge 0001";
constexpr unsigned int peerChallengeTextLength = sizeof peerChallengeText - 1; // 26

constexpr char authenticatorChallengeText[] = "Tolvex server challenge 0001";
constexpr unsigned int authenticatorChallengeTextLength =
    sizeof authenticatorChallengeText - 1; // 28
