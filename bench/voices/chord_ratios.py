"""The 32-note chord's medians from one run of dsp_bench (its JSON output): ns per voice-sample for
the exact voices and for the bank on each SIMD target and as dispatched, each bank row's ratio to the
bank forced to AVX2, and the exact voices' to the bank as dispatched."""

import json
import sys


def main(path):
    medians = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median" and b["run_name"].startswith("chord32_"):
            medians[b["run_name"]] = b["time_per_voice_sample"] * 1e9
    for source in ("synthetic", "recorded"):
        prefix = f"chord32_bank/{source}/"
        order = ["AVX3_DL", "AVX3", "AVX2", "SSE4", "SSSE3", "dispatched"]
        rows = {name[len(prefix):]: ns for name, ns in medians.items() if name.startswith(prefix)}
        rows = dict(sorted(rows.items(), key=lambda row: order.index(row[0]) if row[0] in order else len(order)))
        if not rows:
            continue
        avx2 = rows.get("AVX2")
        exact = medians.get(f"chord32_exact/{source}")
        print(f"   {source:9}", end="")
        for target, ns in rows.items():
            ratio = f" ({ns / avx2:.2f}x AVX2)" if avx2 else ""
            print(f"   {target} {ns:.2f} ns{ratio}", end="")
        if exact and "dispatched" in rows:
            print(f"   exact {exact:.1f} ns, {exact / rows['dispatched']:.1f}x dispatched", end="")
        print()


if __name__ == "__main__":
    main(sys.argv[1])
