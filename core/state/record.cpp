/*
 * Converts save text to JSON and back, and holds the non-template readers that the record macros
 * call. Unparsable text and wrongly typed values both surface as SaveFormatError.
 */
#include "core/state/record.h"

namespace core {

SaveJson ParseSaveText(const std::string& text) {
  try {
    return SaveJson::parse(text);
  } catch (const SaveJson::exception& e) {  // parse errors, and numbers past a double's range
    throw SaveFormatError(std::string("not JSON: ") + e.what());
  }
}

SaveJson ParseSaveRoot(const std::string& text) {
  SaveJson root = ParseSaveText(text);
  if (!root.is_object()) FailSaveFormat("", "an object");
  return root;
}

std::string SaveJsonText(const SaveJson& json) { return json.dump(-1, ' ', false, SaveJson::error_handler_t::replace); }

// An empty path is the root and prints as "/", so a root array gives "/: expected an object".
void FailSaveFormat(const std::string& path, const std::string& expected) {
  throw SaveFormatError((path.empty() ? std::string("/") : path) + ": expected " + expected);
}

const std::string& RecordValue<std::string>::Get(const Storage& s) {
  // Get returns a reference, so the unset case needs a string that outlives the call.
  static const std::string kEmpty;  // a constant, not state
  return s ? *s : kEmpty;
}

void RecordValue<std::string>::Read(const SaveJson& j, Storage& out, const std::string& path) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) FailSaveFormat(path, "a string or null");
  out = j.get<std::string>();
}

void RecordList<std::string>::Read(const SaveJson& j, Storage& out, const std::string& path) {
  if (j.is_null()) return;
  if (!j.is_array()) FailSaveFormat(path, "an array");
  out.clear();
  for (std::size_t i = 0; i < j.size(); ++i) {
    // Unlike in record lists, a null element fails too: ["a", null] under "/X" reports "/X/1",
    // with "a" already in out.
    if (!j[i].is_string()) FailSaveFormat(path + "/" + std::to_string(i), "a string");
    out.push_back(j[i].get<std::string>());
  }
}

// False makes the generated ReadJson return before it touches a field.
bool BeginRecordRead(const SaveJson& j, const std::string& path) {
  if (j.is_null()) return false;
  if (!j.is_object()) FailSaveFormat(path, "an object");
  return true;
}

}  // namespace core
