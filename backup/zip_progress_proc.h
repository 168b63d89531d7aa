// The backup assistant's receiver of the zip kit's progress: the current item's name and
// its percentage go to the open progress window; the overall bar is left to the run.
#pragma once

#include "runtime/zip/kit.h"

#include <string>

namespace tdp {

class LSZipArchive;

class ZipProgressProc : public rt::ZipProgress {
public:
    explicit ZipProgressProc(LSZipArchive& archive) : a_(archive) {}
    void Item(const std::string& name) override; // the kit's "LSZI"
    void Percent(int percent) override;          // the kit's "LSZP"
    bool Abort() override;                       // the progress window's Cancel

private:
    LSZipArchive& a_;
};

} // namespace tdp
