#pragma once
// The generator behind the state records of the two save files.
//
// Every record is a pair: a read-only view (ReadonlyX) that hands out values,
// lists and change notifications, and a writable form (MutableX) that derives
// from it and adds the setters, the live lists and CopyFrom. Only the owning
// controller holds the writable form. A record is declared once, as a table:
//
//   #define CASTLE_BANK_DATA(VALUE, LIST, CHILD)  VALUE(int, Gems, Notify) VALUE(int, Coins, Notify)
//   CASTLE_STATE_RECORD(BankData, CASTLE_BANK_DATA);         // in the header
//   CASTLE_STATE_RECORD_DEFINE(BankData, CASTLE_BANK_DATA);  // in one .cpp
//
// Table rows, each in declaration order, which is also the JSON key order:
//   VALUE(type, Name, Notify|Plain)  int, std::int64_t, an enum or std::string.
//       Getter Name(); setter SetName stores, then (Notify) raises
//       OnNameChanged with the new value, also when it equals the old one.
//   LIST(element, Name)   std::string or a writable record (MutableSpotData).
//       Record elements are shared objects: CopyFrom refills a list with the
//       same elements, and screens may keep one while it is in the list.
//   CHILD(Child, Name)    a nested record, given by its base name (BankData).
// Types in the table are written fully qualified (::core::UnitType): a getter
// of the same name as its type would otherwise hide the type in the class.
//
// JSON: one object per record, the value's name as its key; numbers for
// integers and enums; a string never set is null; lists are arrays; children
// nested objects. Reading ignores unknown keys, leaves missing keys (and null
// lists or children) at their defaults and raises no notification; a value of
// the wrong type fails the whole read with SaveFormatError. A null element of
// a record list is read as an empty slot (a null pointer), which the file's
// owner refuses when it checks the load; writing skips empty slots.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/observable.h"

namespace core {

/// JSON of the save files: keys are written in declaration order.
using SaveJson = nlohmann::ordered_json;

/// A save file's content does not fit its records; the text names the JSON path.
class SaveFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Parses save text; throws SaveFormatError for anything that is not JSON.
SaveJson ParseSaveText(const std::string& text);
/// The root of a save file: JSON and an object, else SaveFormatError.
SaveJson ParseSaveRoot(const std::string& text);
/// Compact JSON text, UTF-8. Never throws: a string set from code that is not
/// UTF-8 is written with replacement characters.
std::string SaveJsonText(const SaveJson& json);

[[noreturn]] void FailSaveFormat(const std::string& path, const std::string& expected);

// --- Values ---

template <class T>
struct RecordValue {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::int64_t> || std::is_enum_v<T>,
                "record values are int, std::int64_t, enums or std::string");
  using Storage = T;
  static const T& Get(const Storage& s) { return s; }
  static void Store(Storage& s, const T& v) { s = v; }
  static SaveJson Write(const Storage& s) {
    if constexpr (std::is_enum_v<T>) return static_cast<std::int64_t>(s);
    else return s;
  }
  static void Read(const SaveJson& j, Storage& out, const std::string& path) {
    using Number = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    if (!j.is_number_integer()) FailSaveFormat(path, "an integer");
    if (j.is_number_unsigned()) {
      if (j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<Number>::max())) FailSaveFormat(path, "a smaller integer");
      out = static_cast<T>(static_cast<Number>(j.get<std::uint64_t>()));
      return;
    }
    const auto v = j.get<std::int64_t>();
    if (v < std::int64_t(std::numeric_limits<Number>::min()) || v > std::int64_t(std::numeric_limits<Number>::max()))
      FailSaveFormat(path, "a smaller integer");
    out = static_cast<T>(static_cast<Number>(v));
  }
};

/// Texts keep "never set" apart from empty: the file says null for the first.
template <>
struct RecordValue<std::string> {
  using Storage = std::optional<std::string>;
  static const std::string& Get(const Storage& s);
  static void Store(Storage& s, const std::string& v) { s = v; }
  static SaveJson Write(const Storage& s) { return s ? SaveJson(*s) : SaveJson(nullptr); }
  static void Read(const SaveJson& j, Storage& out, const std::string& path);
};

// --- Lists ---

/// Read-only access to a list of shared record elements: each element is
/// seen through its read-only view.
template <class Mutable>
class RecordListView {
 public:
  using Readonly = typename Mutable::ReadonlyType;
  using List = std::vector<std::shared_ptr<Mutable>>;
  explicit RecordListView(const List& list) : list_(&list) {}

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Readonly;
    using difference_type = std::ptrdiff_t;
    using pointer = const Readonly*;
    using reference = const Readonly&;
    Iterator() = default;
    explicit Iterator(typename List::const_iterator it) : it_(it) {}
    const Readonly& operator*() const { return **it_; }
    const Readonly* operator->() const { return it_->get(); }
    Iterator& operator++() { ++it_; return *this; }
    Iterator operator++(int) { Iterator t = *this; ++it_; return t; }
    bool operator==(const Iterator& o) const { return it_ == o.it_; }

   private:
    typename List::const_iterator it_;
  };

  std::size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }
  const Readonly& operator[](std::size_t i) const { return *(*list_)[i]; }
  Iterator begin() const { return Iterator(list_->begin()); }
  Iterator end() const { return Iterator(list_->end()); }

 private:
  const List* list_;
};

template <class Element>
struct RecordList {
  using Storage = std::vector<std::shared_ptr<Element>>;
  using View = RecordListView<Element>;
  static View ViewOf(const Storage& s) { return View(s); }
  static SaveJson Write(const Storage& s) {
    SaveJson a = SaveJson::array();
    for (const auto& e : s)
      if (e) a.push_back(e->ToJson());  // an empty slot is no element
    return a;
  }
  static void Read(const SaveJson& j, Storage& out, const std::string& path) {
    if (j.is_null()) return;
    if (!j.is_array()) FailSaveFormat(path, "an array");
    out.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
      // A null element is an empty slot, not an element of defaults: the
      // owner's checks refuse it rather than act on values nobody saved.
      if (j[i].is_null()) {
        out.push_back(nullptr);
        continue;
      }
      auto e = std::make_shared<Element>();
      e->ReadJson(j[i], path + "/" + std::to_string(i));
      out.push_back(std::move(e));
    }
  }
};

template <>
struct RecordList<std::string> {
  using Storage = std::vector<std::string>;
  using View = const Storage&;
  static const Storage& ViewOf(const Storage& s) { return s; }
  static SaveJson Write(const Storage& s) {
    SaveJson a = SaveJson::array();
    for (const auto& e : s) a.push_back(e);
    return a;
  }
  static void Read(const SaveJson& j, Storage& out, const std::string& path);
};

/// The object a record reads from; a null child stays at its defaults.
bool BeginRecordRead(const SaveJson& j, const std::string& path);

}  // namespace core

// --- Generator macros ---

#define CASTLE_REC_IGNORE_(...)

// Read-only view: getters and notifications.
#define CASTLE_REC_EVENT_Notify(type, Name) mutable ::engine::Event<const type&> On##Name##Changed;
#define CASTLE_REC_EVENT_Plain(type, Name)
#define CASTLE_REC_GET_V_(type, Name, notify)                                              \
  const type& Name() const { return ::core::RecordValue<type>::Get(Name##_); }             \
  CASTLE_REC_EVENT_##notify(type, Name)
#define CASTLE_REC_GET_L_(elem, Name) \
  ::core::RecordList<elem>::View Name() const { return ::core::RecordList<elem>::ViewOf(Name##_); }
#define CASTLE_REC_GET_C_(Child, Name) \
  const Readonly##Child& Name() const { return Name##_; }

// Storage, held by the view so that the JSON reader fills it directly.
#define CASTLE_REC_MEM_V_(type, Name, notify) ::core::RecordValue<type>::Storage Name##_{};
#define CASTLE_REC_MEM_L_(elem, Name) ::core::RecordList<elem>::Storage Name##_;
#define CASTLE_REC_MEM_C_(Child, Name) Mutable##Child Name##_;

// Writable form.
#define CASTLE_REC_NOTIFY_Notify(Name) this->On##Name##Changed.Invoke(this->Name());
#define CASTLE_REC_NOTIFY_Plain(Name)
#define CASTLE_REC_SET_V_(type, Name, notify)                     \
  void Set##Name(const type& value) {                             \
    ::core::RecordValue<type>::Store(this->Name##_, value);       \
    CASTLE_REC_NOTIFY_##notify(Name)                              \
  }
#define CASTLE_REC_SET_L_(elem, Name)                                          \
  ::core::RecordList<elem>::Storage& Name() { return this->Name##_; }          \
  ::core::RecordList<elem>::View Name() const { return ::core::RecordList<elem>::ViewOf(this->Name##_); }
#define CASTLE_REC_SET_C_(Child, Name)                        \
  Mutable##Child& Name() { return this->Name##_; }            \
  const Readonly##Child& Name() const { return this->Name##_; }

// Definitions.
#define CASTLE_REC_READ_V_(type, Name, notify) \
  if (auto it = json.find(#Name); it != json.end()) ::core::RecordValue<type>::Read(*it, Name##_, path + "/" #Name);
#define CASTLE_REC_READ_L_(elem, Name) \
  if (auto it = json.find(#Name); it != json.end()) ::core::RecordList<elem>::Read(*it, Name##_, path + "/" #Name);
#define CASTLE_REC_READ_C_(Child, Name) \
  if (auto it = json.find(#Name); it != json.end()) Name##_.ReadJson(*it, path + "/" #Name);
#define CASTLE_REC_WRITE_V_(type, Name, notify) json[#Name] = ::core::RecordValue<type>::Write(Name##_);
#define CASTLE_REC_WRITE_L_(elem, Name) json[#Name] = ::core::RecordList<elem>::Write(Name##_);
#define CASTLE_REC_WRITE_C_(Child, Name) json[#Name] = Name##_.ToJson();
#define CASTLE_REC_COPY_V_(type, Name, notify) \
  this->Name##_ = other.Name##_;               \
  CASTLE_REC_NOTIFY_##notify(Name)
#define CASTLE_REC_COPY_L_(elem, Name) \
  if (this != &other) this->Name##_ = other.Name##_;
#define CASTLE_REC_COPY_C_(Child, Name) this->Name##_.CopyFrom(other.Name##_);

/// Declares ReadonlyName and MutableName from a table (see above).
#define CASTLE_STATE_RECORD(Name, TABLE)                                              \
  class Mutable##Name;                                                                \
  class Readonly##Name {                                                              \
   public:                                                                            \
    Readonly##Name() = default;                                                       \
    Readonly##Name(const Readonly##Name&) = delete;                                   \
    Readonly##Name& operator=(const Readonly##Name&) = delete;                        \
    virtual ~Readonly##Name() = default;                                              \
    TABLE(CASTLE_REC_GET_V_, CASTLE_REC_GET_L_, CASTLE_REC_GET_C_)                    \
    /** Fills the values from JSON without notifications; throws SaveFormatError. */ \
    void ReadJson(const ::core::SaveJson& json, const std::string& path = "");        \
    ::core::SaveJson ToJson() const;                                                  \
                                                                                      \
   protected:                                                                         \
    TABLE(CASTLE_REC_MEM_V_, CASTLE_REC_MEM_L_, CASTLE_REC_MEM_C_)                    \
  };                                                                                  \
  class Mutable##Name final : public Readonly##Name {                                 \
   public:                                                                            \
    using ReadonlyType = Readonly##Name;                                              \
    TABLE(CASTLE_REC_SET_V_, CASTLE_REC_SET_L_, CASTLE_REC_SET_C_)                    \
    /** Copies other value by value in declaration order, notifying as the setters   \
        do; lists take the other list's elements themselves. */                      \
    void CopyFrom(const Mutable##Name& other);                                        \
  }

/// The out-of-line members of a record declared with CASTLE_STATE_RECORD.
#define CASTLE_STATE_RECORD_DEFINE(Name, TABLE)                                         \
  void Readonly##Name::ReadJson(const ::core::SaveJson& json, const std::string& path) { \
    if (!::core::BeginRecordRead(json, path)) return;                                   \
    TABLE(CASTLE_REC_READ_V_, CASTLE_REC_READ_L_, CASTLE_REC_READ_C_)                   \
  }                                                                                     \
  ::core::SaveJson Readonly##Name::ToJson() const {                                     \
    ::core::SaveJson json = ::core::SaveJson::object();                                 \
    TABLE(CASTLE_REC_WRITE_V_, CASTLE_REC_WRITE_L_, CASTLE_REC_WRITE_C_)                \
    return json;                                                                        \
  }                                                                                     \
  void Mutable##Name::CopyFrom(const Mutable##Name& other) {                            \
    TABLE(CASTLE_REC_COPY_V_, CASTLE_REC_COPY_L_, CASTLE_REC_COPY_C_)                   \
  }                                                                                     \
  static_assert(true, "")
