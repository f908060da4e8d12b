#!/usr/bin/python3
# Independent encoder of the 12-byte extended real: the 80-bit form (sign, 15-bit exponent with bias
# 16383, 64-bit mantissa with explicit integer bit) with two zero bytes after the exponent.
# Reads one decimal number per argument (as Python floats, hex float syntax accepted) and prints the
# 24 hex digits of each, one per line.
import math
import sys

def encode(x):
    if x == 0 or math.isnan(x):
        return bytes(12)
    sign = 0x8000 if x < 0 else 0
    x = abs(x)
    if math.isinf(x):
        return (sign | 0x7FFF).to_bytes(2, 'big') + bytes(10)
    mantissa, exponent = math.frexp(x)          # x = mantissa * 2**exponent, 0.5 <= mantissa < 1
    bits = int(mantissa * (1 << 64))           # exact: a double has 53 significant bits
    return (sign | (exponent - 1 + 16383)).to_bytes(2, 'big') + bytes(2) + bits.to_bytes(8, 'big')

for arg in sys.argv[1:]:
    value = float.fromhex(arg) if arg.lower().lstrip('-').startswith('0x') else float(arg)
    print(encode(value).hex())
