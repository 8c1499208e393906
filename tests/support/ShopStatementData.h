#pragma once
#include "platform/ReportData.h"

#include <QString>
#include <QStringList>

// Slip numbers as the system gives them ("20261214000001", …): each the next
// NextDatedNumber once the slip before it is stored, perDay of them a day
// from today on (all today when perDay is 0); a clock it moved is released
// after. Made in a database of their own: call it before a fixture points
// the program folder elsewhere.
QStringList systemSlipNumbers(int count, int perDay = 0);

// Goods codes a shop keeps: 13-digit barcodes, with "12345" and "00123" among them.
QString shopGoodsCode(int line);
// A long goods name and a long remark: both wrap in the statement's cells.
QString shopGoodsName(int line);
QString shopRemark(int line);

// A statement for the shipped statement template, one line per slip
// number, line n (from 1): quantity n, price "12.50", amount 12.5 × n,
// received 10, balance 2.5 × n; the company's phone "0571-88886666" closes it.
ReportData shopStatementData(const QStringList &slipNumbers);

// A pharmacy's statement, as the statement code builds it from the shop's
// slips and receipts and fills the print tables with it, for slip numbers
// of four months from 2026-11-01 (the period): an opening balance in
// credit; a sales line on every slip and a second on every other one, with
// goods names of 12 to 40 characters, brackets and specs, refunds, a 0.00
// gift, a 128,000.00 unit price and units sometimes empty; receipts on the
// 10th, 20th and 27th of each month with remarks, one of which wraps with
// digits at a line's start; a subtotal each month and the total; the
// company's phone "0571-88886666" closes it. Goods codes run from none to a
// 13-digit barcode, or, with longCodes, up to 20 characters (GTIN-14
// cartons, approval numbers). Made in a database of its own, like
// systemSlipNumbers().
ReportData pharmacyStatement(const QStringList &slipNumbers, bool longCodes = false);
