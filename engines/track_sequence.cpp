// Moving records within a numbered group, as the album form's track moves do.
#include "engines/track_sequence.h"

#include "runtime/base/message.h"
#include "runtime/base/text.h"

#include <vector>

namespace tdp {

namespace {

struct Member {
    std::int64_t pointer = 0;
    std::int64_t number = 0;
};

// One write of a move: read the record by its pointer, give it a number, put it back.
struct Step {
    std::int64_t pointer = 0;
    std::int64_t number = 0;
    const char* getSection = "";
    const char* putSection = "";
};

const rt::KeyDesc& KeyOf(const SequenceGroup& g) {
    return g.file->Decl().keys[static_cast<std::size_t>(g.key.index)];
}

int SequenceField(const SequenceGroup& g) {
    return KeyOf(g).components.back();
}

std::int64_t NumberInBuffer(const SequenceGroup& g) {
    return g.file->Decl().fields[static_cast<std::size_t>(SequenceField(g))].getNumber(
        g.file->Buffer());
}

bool SameValue(const rt::Value& a, const rt::Value& b) {
    if (a.IsText() || b.IsText())
        return rt::EqualFolded(a.ToText(), b.ToText()); // folded and blank-padded
    return a.ToInt() == b.ToInt();
}

std::vector<rt::Value> GroupValues(const SequenceGroup& g) {
    std::vector<rt::Value> out;
    for (int i = 0; i < g.groupFields; ++i)
        out.push_back(g.file->GetField(KeyOf(g).components[static_cast<std::size_t>(i)]));
    return out;
}

bool InGroup(const SequenceGroup& g, const std::vector<rt::Value>& values) {
    for (int i = 0; i < g.groupFields; ++i)
        if (!SameValue(g.file->GetField(KeyOf(g).components[static_cast<std::size_t>(i)]),
                       values[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

// Reads the members of the group in key order (number, then record pointer). The buffer is
// left holding whatever was read last.
SequenceResult ReadGroup(const SequenceGroup& g, const std::vector<rt::Value>& values,
                         std::vector<Member>& members) {
    rt::DataFile& f = *g.file;
    f.Clear();
    for (int i = 0; i < g.groupFields; ++i)
        f.SetField(KeyOf(g).components[static_cast<std::size_t>(i)],
                   values[static_cast<std::size_t>(i)]);
    f.SetAt(g.key, g.groupFields);
    for (;;) {
        const int error = f.Next();
        if (error == rt::ErrNoRecord)
            break;
        if (error != 0)
            return {SequenceOutcome::Failed, "Test Range", rt::ErrorText()};
        if (!InGroup(g, values))
            break;
        members.push_back({f.Pointer(), NumberInBuffer(g)});
    }
    return {};
}

void Show(const SequenceGroup& g, const SequenceResult& r) {
    rt::Message(SequenceErrorText(g, r.errorText, r.section), "Error!", rt::Icon::Exclamation);
}

// Runs the steps; on the first failure everything written is undone (own transaction). The
// report waits until the transaction is over, so no user answer holds the file locked.
SequenceResult Apply(const SequenceGroup& g, const std::vector<Step>& steps) {
    rt::DataFile& f = *g.file;
    const bool own = g.ownTransaction;
    if (steps.empty())
        return {};
    SequenceResult failed;
    failed.outcome = SequenceOutcome::Failed;
    if (own && rt::BeginTransaction(g.wait, {&f}) != 0) {
        failed.section = steps.front().getSection;
        failed.errorText = rt::ErrorText();
        Show(g, failed);
        return failed;
    }
    auto fail = [&](const char* section) {
        failed.section = section;
        failed.errorText = rt::ErrorText();
        if (own) {
            // The report shows the key fields of the record at fault, as the buffer held it.
            const std::string text = SequenceErrorText(g, failed.errorText, section);
            rt::RollbackTransaction();
            rt::Message(text, "Error!", rt::Icon::Exclamation);
        }
        return failed;
    };
    const int field = SequenceField(g);
    for (const Step& s : steps) {
        if (f.GetPointer(s.pointer) != 0)
            return fail(*s.getSection ? s.getSection : s.putSection);
        f.SetField(field, rt::Value(s.number));
        if (f.Put() != 0)
            return fail(s.putSection);
    }
    if (own && rt::CommitTransaction() != 0)
        return fail(steps.back().putSection);
    return {SequenceOutcome::Moved, {}, {}};
}

} // namespace

SequenceResult MoveInSequence(const SequenceGroup& g, SequenceMove direction,
                              std::int64_t lowerBound) {
    rt::DataFile& f = *g.file;
    const std::int64_t moving = f.Pointer();
    const std::vector<rt::Value> values = GroupValues(g);
    std::vector<Member> members;
    if (SequenceResult r = ReadGroup(g, values, members); r.outcome == SequenceOutcome::Failed) {
        if (g.ownTransaction)
            Show(g, r);
        return r;
    }
    std::size_t i = 0;
    while (i < members.size() && members[i].pointer != moving)
        ++i;
    const auto restore = [&] {
        if (moving != 0)
            f.GetPointer(moving);
    };
    if (i == members.size()) {
        restore();
        return {};
    }
    const bool backward = direction == SequenceMove::Up || direction == SequenceMove::Top ||
                          direction == SequenceMove::AfterInsert;
    const bool oneStep = direction == SequenceMove::Up || direction == SequenceMove::Down;
    const auto beyond = [&](std::size_t k, std::size_t& next) {
        if (backward) {
            if (k == 0)
                return false;
            next = k - 1;
            return true;
        }
        if (k + 1 >= members.size())
            return false;
        next = k + 1;
        return true;
    };
    std::size_t k = 0;
    // First or last of its group, or a neighbour that the walk may not pass (a number at or
    // below the lower bound): the record stays where it is.
    if (!beyond(i, k) || members[k].number <= lowerBound) {
        restore();
        return {};
    }
    const std::int64_t parking = members.back().number + 1;
    if (parking > g.highest) {
        restore();
        SequenceResult r{SequenceOutcome::Refused, {}, {}};
        if (g.ownTransaction)
            rt::Message("The group already holds the number " + std::to_string(g.highest) +
                            ", the highest there is, so no number is free to move a record "
                            "through. Renumber the group below " +
                            std::to_string(g.highest) + " first.",
                        "Move Refused", rt::Icon::Exclamation);
        return r;
    }
    std::vector<Step> steps;
    std::int64_t m = members[i].number;
    std::int64_t n = m;
    steps.push_back({moving, parking, "Get Orig", "Put Swap Out"});
    for (;;) {
        n = members[k].number;
        steps.push_back({members[k].pointer, m, "", "Put Swap"});
        m = n;
        std::size_t next = 0;
        if (oneStep || !beyond(k, next) || members[next].number <= lowerBound)
            break;
        k = next;
    }
    steps.push_back({moving, n, "Get Orig After", "Final Put"});
    SequenceResult r = Apply(g, steps);
    restore();
    return r;
}

SequenceResult CloseSequenceGap(const SequenceGroup& g, std::int64_t from) {
    const std::vector<rt::Value> values = GroupValues(g);
    std::vector<Member> members;
    if (SequenceResult r = ReadGroup(g, values, members); r.outcome == SequenceOutcome::Failed) {
        if (g.ownTransaction)
            Show(g, r);
        return r;
    }
    std::vector<Step> steps;
    std::int64_t next = from;
    for (const Member& m : members) {
        if (m.number < from)
            continue;
        if (m.number != next)
            steps.push_back({m.pointer, next, "Put Upd Seq", "Put Upd Seq"});
        ++next;
    }
    return Apply(g, steps);
}

SequenceResult RenumberSequence(const SequenceGroup& g, std::int64_t from,
                                std::vector<std::int64_t>* order) {
    const std::vector<rt::Value> values = GroupValues(g);
    std::vector<Member> members;
    SequenceResult read = ReadGroup(g, values, members);
    if (order) {
        order->clear();
        for (const Member& m : members)
            order->push_back(m.pointer);
    }
    if (read.outcome == SequenceOutcome::Failed) {
        if (g.ownTransaction)
            Show(g, read);
        return read;
    }
    // The numbers are distinct and rising, so a record moving down only ever lands on a
    // number that those before it have left, and one moving up on a number that those
    // after it have left once they moved.
    std::vector<Step> steps;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::int64_t target = from + static_cast<std::int64_t>(i);
        if (members[i].number > target)
            steps.push_back({members[i].pointer, target, "Put Upd Seq", "Put Upd Seq"});
    }
    for (std::size_t i = members.size(); i-- > 0;) {
        const std::int64_t target = from + static_cast<std::int64_t>(i);
        if (members[i].number < target)
            steps.push_back({members[i].pointer, target, "Put Upd Seq", "Put Upd Seq"});
    }
    return Apply(g, steps);
}

std::string SequenceErrorText(const SequenceGroup& g, const std::string& errorText,
                              const std::string& section) {
    const rt::FileDecl& d = g.file->Decl();
    std::string text = "Record swap error: \r" + errorText + "\r" + d.label + ", " + d.prefix +
                       ":" + KeyOf(g).name;
    for (int field : KeyOf(g).components)
        text += "\rKey Field " + d.BoundName(field) + " = " +
                std::string(rt::RTrim(g.file->GetField(field).ToText()));
    text += "\rSection = " + section + "\r";
    return text;
}

} // namespace tdp
