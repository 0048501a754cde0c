#pragma once
#include <QString>

// A number as the learner sees it: a blank before a number of zero or more,
// the minus sign before a negative one, then the digits ("  5" is never made;
// 5 → " 5", -3 → "-3", 100 → " 100").
QString numberText(long long value);
