#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/codec/filter_set.h"

namespace tavlo {

class Deflater;

// The candidates of one row: the raw row filtered with each filter type
// against the previous row, each made when it is first asked for.
class RowCandidates {
  public:
    uint32_t Count() const { return count_; }
    // The row filtered with filterType (None is the raw row itself); only
    // the types of the chooser's Candidates() can be asked for. One not made
    // yet is made in space when given.
    const uint8_t* Filtered(uint8_t filterType, uint8_t* space = nullptr);

  private:
    friend class RowEncoder;

    const uint8_t* raw_ = nullptr;
    const uint8_t* previous_ = nullptr;
    uint32_t count_ = 0;
    uint32_t distance_ = 0;
    FilterSet made_ = 0;
    std::array<std::vector<uint8_t>, 5> filtered_;
};

// How the row encoder chooses each row's filter: it is asked once for
// every row, in the order the rows are written.
class FilterChooser {
  public:
    virtual ~FilterChooser() = default;
    // The filter types whose candidates Choose may look at.
    virtual FilterSet Candidates() const = 0;
    // The filter to write the row with: None or one of Candidates().
    virtual uint8_t Choose(RowCandidates& row) = 0;
};

// Chooses among a filter set by the number of repeated bytes (see
// PickFilter), the rule of every save with a filter set; a set of one
// filter writes it on every row.
class FilterSetChooser : public FilterChooser {
  public:
    explicit FilterSetChooser(FilterSet filters) : filters_(filters) {}
    FilterSet Candidates() const override;
    uint8_t Choose(RowCandidates& row) override;

  private:
    FilterSet filters_;
};

// Where the row encoder puts each row: its filter type, then its bytes.
class FilteredRowSink {
  public:
    virtual ~FilteredRowSink() = default;
    // Where the bytes of the next row may be filtered before Take is given
    // them; nothing when they go elsewhere.
    virtual uint8_t* Space(uint32_t /*count*/) { return nullptr; }
    virtual void Take(uint8_t filterType, const uint8_t* row, uint32_t count) = 0;
};

// Feeds the rows to a deflater.
class DeflatedRows : public FilteredRowSink {
  public:
    explicit DeflatedRows(Deflater& deflater) : deflater_(deflater) {}
    void Take(uint8_t filterType, const uint8_t* row, uint32_t count) override;

  private:
    Deflater& deflater_;
};

// Keeps the rows as the image data holds them before compression, in room
// for the given number of bytes that the rows must not exceed; a row whose
// filter is chosen without looking at it is filtered where it is kept.
class KeptRows : public FilteredRowSink {
  public:
    // May throw std::bad_alloc.
    explicit KeptRows(size_t bytes) : Bytes(bytes) {}
    uint8_t* Space(uint32_t /*count*/) override { return Bytes.data() + kept_ + 1; }
    void Take(uint8_t filterType, const uint8_t* row, uint32_t count) override;
    std::vector<uint8_t> Bytes;

  private:
    size_t kept_ = 0;
};

// Filters the rows of a picture, pass by pass, each with the filter the
// chooser picks, and hands them to a sink. It owns the rows it needs: two
// raw rows, one of them zeros above the first row of a pass, for a caller
// that fills them, and one candidate for each filter the chooser may look at.
class RowEncoder {
  public:
    // distance: the filters' left-neighbour distance in bytes.
    RowEncoder(FilterChooser& chooser, uint32_t distance, FilteredRowSink& sink);

    // Makes the rows for up to maxRowBytes bytes; false when memory is short.
    bool Reserve(uint32_t maxRowBytes);
    // Starts a pass (or the whole picture) of rows of rowBytes bytes: its
    // first row is filtered against zeros.
    void StartPass(uint32_t rowBytes);
    // A row of the encoder's own for the caller to fill; never the one the
    // next row is filtered against.
    uint8_t* RawRow() { return raw_[0].data() == previous_ ? raw_[1].data() : raw_[0].data(); }
    // Filters the next raw row and hands it to the sink; returns the filter
    // type written. The row is the one in RawRow(), or one of the caller's
    // that stays as it is until the row after it is encoded.
    uint8_t EncodeRow(const uint8_t* raw);
    uint8_t EncodeRow() { return EncodeRow(RawRow()); }

  private:
    FilterChooser& chooser_;
    FilteredRowSink& sink_;
    RowCandidates candidates_;
    std::array<std::vector<uint8_t>, 2> raw_;
    const uint8_t* previous_ = nullptr;
};

}  // namespace tavlo
