// SavedInterfaceValues.h - The temporary record a morph keeps per shared interface, and the
// list that owns such records for the length of one morph.
#pragma once

#include <stdint.h>

#include "vantor/Vantor.h"

// The saved values of one interface that both the old and the new class have.
struct SavedInterfaceValues {
    int32_t targetIndex = -1;              // the position of the new class that takes them
    ZemFileSaver saver;                    // description, instance values and extras, in memory
    Interface* sharedInterface = nullptr;  // not owned; writes the values and reads them back
};

// Owns the records appended to it; whatever is still listed is freed when it goes, so no path
// out of a morph leaks a record.
class SavedInterfaceValuesList {
public:
    SavedInterfaceValuesList() = default;
    SavedInterfaceValuesList(const SavedInterfaceValuesList&) = delete;
    SavedInterfaceValuesList& operator=(const SavedInterfaceValuesList&) = delete;
    ~SavedInterfaceValuesList() {
        for (int i = 0; i < records.GetItemCount(); ++i) Free(i);
    }

    // Takes the record over; false, with the record freed, when the list cannot grow.
    bool Append(SavedInterfaceValues* record) {
        if (records.AddItem(record) >= 0) return true;
        delete record;
        return false;
    }
    int GetCount() const { return records.GetItemCount(); }
    SavedInterfaceValues* Get(int index) const {
        return static_cast<SavedInterfaceValues*>(records.GetItem(index));
    }
    // Frees the record (its saver with it) and empties its slot.
    void Free(int index) {
        delete Get(index);
        records.SetItem(nullptr, index);
    }

private:
    Zem_List records;
};
