#pragma once
// A growable numeric vector. Element-wise addition grows the left operand to the right one's
// length, so tables of different lengths can be accumulated without padding them first.

#include <cstddef>
#include <initializer_list>
#include <vector>

template <class T>
class ValArray {
public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  ValArray() = default;
  explicit ValArray(std::size_t n, T value = T()) : items(n, value) {}
  ValArray(std::initializer_list<T> values) : items(values) {}

  std::size_t size() const noexcept { return items.size(); }
  bool empty() const noexcept { return items.empty(); }
  void resize(std::size_t n, T value = T()) { items.resize(n, value); }
  void reserve(std::size_t n) { items.reserve(n); }
  std::size_t capacity() const noexcept { return items.capacity(); }
  void push_back(T value) { items.push_back(value); }
  void clear() noexcept { items.clear(); }

  T& operator[](std::size_t i) { return items[i]; }
  const T& operator[](std::size_t i) const { return items[i]; }
  T* data() noexcept { return items.data(); }
  const T* data() const noexcept { return items.data(); }
  iterator begin() noexcept { return items.begin(); }
  iterator end() noexcept { return items.end(); }
  const_iterator begin() const noexcept { return items.begin(); }
  const_iterator end() const noexcept { return items.end(); }

  // Grows to other's length (new elements zero), then adds element by element; elements at and
  // beyond other's length are left as they were.
  ValArray& operator+=(const ValArray& other);
  // Multiplies every element by a number.
  ValArray& operator*=(T factor);

  bool operator==(const ValArray& other) const = default;

private:
  std::vector<T> items;
};

template <class T>
ValArray<T>& ValArray<T>::operator+=(const ValArray& other) {
  if (items.size() < other.items.size()) items.resize(other.items.size(), T());
  for (std::size_t i = 0; i < other.items.size(); ++i) items[i] += other.items[i];
  return *this;
}

template <class T>
ValArray<T>& ValArray<T>::operator*=(T factor) {
  for (T& item : items) item *= factor;
  return *this;
}

template <class T>
ValArray<T> operator+(ValArray<T> left, const ValArray<T>& right) {
  left += right;
  return left;
}

template <class T>
ValArray<T> operator*(ValArray<T> array, T factor) {
  array *= factor;
  return array;
}

template <class T>
ValArray<T> operator*(T factor, ValArray<T> array) {
  array *= factor;
  return array;
}

extern template class ValArray<double>;
