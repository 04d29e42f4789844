#include "search/value.h"

bool value_is_ok(int value) {
    return value >= -ScoreInfinite && value <= ScoreInfinite;
}

bool range_is_ok(int a, int b) {
    return value_is_ok(a) && value_is_ok(b) && a < b;
}

bool value_is_mate(int value) {
    return value < -MateZone || value > MateZone;
}

int value_to_trans(int value, int height) {
    if (value < -MateZone) return value - height;
    if (value > MateZone) return value + height;
    return value;
}

int value_from_trans(int value, int height) {
    if (value < -MateZone) return value + height;
    if (value > MateZone) return value - height;
    return value;
}

int value_to_mate(int value) {
    // A mate delivered on ply p (odd) is move (p + 1) / 2; being mated on ply p (even) is
    // move p / 2. C++ division truncates toward zero, which is what both halves need.
    if (value > MateZone) return (ScoreMate + 1 - value) / 2;
    if (value < -MateZone) return -((value + ScoreMate) / 2);
    return 0;
}
