#!/usr/bin/python3
"""The fast field's sine polynomial and its error bound, in exact rational arithmetic.

sin r = r + r^3 g(r^2), g(z) = sum_{k>=1} (-1)^k z^(k-1) / (2k+1)!. The polynomial p that the
kernels evaluate is g's Taylor series to z^11, economised with Chebyshev polynomials on
[0, rho^2] down to z^6 (sin to r^15), its coefficients rounded to doubles. Prints the
coefficients as C++ hexadecimal doubles and each term of |sin r' - w'| for |r'| <= rho, in units
of u = 2^-53; docs/fast-field.md gives the argument.
"""
from fractions import Fraction as F
from math import comb, factorial

u = F(1, 2**53)
rho = F(15708, 10000)  # |r'| <= pi/2 (1 + 10^-13) < 1.5708
Z = rho * rho
taylor_terms = 12  # z^0 .. z^11: sin to r^23
kept_terms = 7  # z^0 .. z^6: sin to r^15


def shifted_chebyshev(n):
    """T_n(2z/Z - 1) in powers of z; |T_n| <= 1 on [0, Z]."""
    t = [[F(1)], [F(0), F(1)]]
    for k in range(2, n + 1):
        a = [F(0)] + [2 * c for c in t[k - 1]]
        b = t[k - 2] + [F(0)] * (len(a) - len(t[k - 2]))
        t.append([x - y for x, y in zip(a, b)])
    out = [F(0)] * (n + 1)
    for j, c in enumerate(t[n]):
        for i in range(j + 1):
            out[i] += c * comb(j, i) * (F(2) / Z) ** i * (-1) ** (j - i)
    return out


g = [F((-1) ** k, factorial(2 * k + 1)) for k in range(1, taylor_terms + 1)]
# |sin r - r - r^3 (Taylor part)| <= rho^25 / 25! (the series alternates with falling terms).
truncation = rho ** (2 * taylor_terms + 3) / factorial(2 * taylor_terms + 3)
economisation = F(0)
while len(g) > kept_terms:
    top = len(g) - 1
    t = shifted_chebyshev(top)
    share = g[top] / t[top]
    g = [gi - share * ti for gi, ti in zip(g, t)][:top]
    economisation += abs(share) * rho**3  # the removed multiple of T_top, times |r^3|
coefficients = [F(float(c)) for c in g]  # each the double nearest
rounding = sum(abs(c - e) * rho ** (2 * k + 3) for k, (c, e) in enumerate(zip(coefficients, g)))

# Horner's scheme p_k = RN(RN(p_{k+1} z) + c_k) with z = RN(r r), then t = RN(r z),
# q = RN(t p_0), w' = RN(r + q): a running bound on each value's distance from the same scheme in
# exact arithmetic, with the majorants M_k = sum_{j>=k} |c_j| Z^(j-k), all largest at |r| = rho.
n = len(coefficients)
majorant = [sum(abs(coefficients[j]) * Z ** (j - k) for j in range(k, n)) for k in range(n)]
error = F(0)  # the top coefficient is exact
for k in range(n - 2, -1, -1):
    product = error * Z * (1 + u) + majorant[k + 1] * Z * u + u * (majorant[k + 1] + error) * Z * (1 + u)
    error = product + u * (majorant[k] + product)
cube = rho**3
t_error = cube * (2 * u + u * u)
q_error = cube * (1 + u) ** 2 * error + majorant[0] * t_error + u * cube * (1 + u) ** 2 * (majorant[0] + error)
evaluation = q_error
final_addition = u * (1 + F(1, 2**40) + q_error)
reduction = 2 * u * F(15709, 10000) + 240 * F(20223, 10**25)  # two roundings and m (pi/2 - P)

print("constexpr double sine_coefficients[] = {" + ", ".join(float(c).hex() for c in coefficients) + "};")
terms = [("reduction", reduction), ("truncation", truncation), ("economisation", economisation),
         ("rounded coefficients", rounding), ("evaluation", evaluation), ("final addition", final_addition)]
for name, value in terms:
    print(f"{name:22} {float(value / u):10.4f} u")
print(f"{'in all':22} {float(sum(v for _, v in terms) / u):10.4f} u")
