// A calendar date and time of a file, as the file-time reader fills it.
#pragma once

#include <cstdint>

class FS_DateTime {
public:
    void Set(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
        this->year = year;
        this->month = month;
        this->day = day;
        this->hour = hour;
        this->minute = minute;
        this->second = second;
    }
    int32_t GetYear() const { return year; }
    uint8_t GetMonth() const { return month; }
    uint8_t GetDay() const { return day; }
    uint8_t GetHour() const { return hour; }
    uint8_t GetMinute() const { return minute; }
    uint8_t GetSecond() const { return second; }
    bool IsEqual(const FS_DateTime& other) const {
        return year == other.year && month == other.month && day == other.day && hour == other.hour &&
               minute == other.minute && second == other.second;
    }

private:
    int32_t year = 0;
    uint8_t month = 0;   // as the reader stores it (the file-time reader counts from 0)
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};
