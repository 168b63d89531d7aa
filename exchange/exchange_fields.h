// The fields songs and albums are exported with, and the song fields an import fills: each by
// its bound name ("TUN:Artist") with its default picture.
#pragma once

#include "runtime/base/value.h"
#include "runtime/data/datafile.h"

#include <string>
#include <string_view>
#include <vector>

namespace tdp {

struct ExchangeField {
    std::string name;    // the bound name, also the header text
    std::string picture; // the display picture
};

const std::vector<ExchangeField>& SongExportFields();  // 31, CAT:Category last
const std::vector<ExchangeField>& AlbumExportFields(); // 15
const std::vector<std::string>& SongImportTargets();   // 30

// A bound field found once and read or written many times.
class FieldRef {
public:
    FieldRef() = default;
    explicit FieldRef(std::string_view boundName);
    bool Valid() const { return bf_.file != nullptr; }
    rt::Value Get() const { return Valid() ? bf_.file->GetField(bf_.field) : rt::Value(); }
    void Set(const rt::Value& v) const {
        if (Valid())
            bf_.file->SetField(bf_.field, v);
    }
    const rt::FieldDesc* Desc() const {
        return Valid() ? &bf_.file->Decl().fields[static_cast<std::size_t>(bf_.field)] : nullptr;
    }

private:
    rt::BoundField bf_;
};

} // namespace tdp
