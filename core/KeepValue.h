// A value held for the life of a scope: the guard sets it on entry and puts
// the value it found back when the scope ends, however it ends (a return
// from the middle of a wait loop included). Guards of the same value nest
// when they end in the reverse order of their making, as scopes do.
#pragma once

template <typename T>
class CKeepValue {
public:
    CKeepValue(T& value, T during) : m_value(value), m_was(value) { m_value = during; }
    ~CKeepValue() { m_value = m_was; }
    CKeepValue(const CKeepValue&) = delete;
    CKeepValue& operator=(const CKeepValue&) = delete;

private:
    T& m_value;
    T m_was;
};
