// Opens a replay page in headless Chromium and prints three figures: the median time in ms from
// navigation until the page is interactive (window.brantReplay defined and the core drawn), over
// RUNS openings; the slowest of 200 jumps to random steps, in ms, timed inside the page; and the
// slowest find() across the whole round (conditions that no step meets, so that each reads
// every step, forward from step 0 and back from the last), in ms.
//
//   node replay_page.js PAGE.html RUNS
"use strict";
const path = require("path");
const fs = require("fs");
const os = require("os");
const puppeteer = require(path.join(__dirname, "../tests/browser/node_modules/puppeteer-core"));

(async () => {
  const [file, runs] = process.argv.slice(2);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "brant-bench-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run", "--user-data-dir=" + profile],
  });
  const times = [];
  let slowest = 0, slowestFind = 0;
  for (let i = 0; i < Number(runs); i++) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto("file://" + path.resolve(file), { waitUntil: "domcontentloaded" });
    await page.waitForFunction(() => window.brantReplay !== undefined, { polling: 5 });
    // From the start of navigation to the moment the interface exists, after the first drawing.
    times.push(await page.evaluate(() => performance.now()));
    if (i === 0) {
      slowest = await page.evaluate(() => {
        const r = window.brantReplay;
        let worst = 0, seed = 12345;
        for (let k = 0; k < 200; k++) {
          seed = (seed * 1103515245 + 12345) % 2147483648;
          const t = performance.now();
          r.seek(seed % (r.steps + 1));
          worst = Math.max(worst, performance.now() - t);
        }
        return worst;
      });
      slowestFind = await page.evaluate(() => {
        // A cell that no step touches, if there is one: searches for it read every step.
        const r = window.brantReplay;
        r.seek(r.steps);
        let x = 0;
        for (let a = 0; a < r.coresize; a++) { const c = r.cell(a); if (c.owner < 0 && c.writer < 0) { x = a; break; } }
        const conds = [{ event: "execute", from: x }, { event: "write", from: x }, { event: "decrement", from: x },
                       { event: "write", from: x, program: 0 }, { tasks: 0, atLeast: 1e9 }, { died: 0 }];
        let worst = 0;
        for (const c of conds) {
          for (const [from, dir] of [[0, 1], [r.steps, -1]]) {
            const t = performance.now();
            r.find(c, from, dir);
            worst = Math.max(worst, performance.now() - t);
          }
        }
        r.seek(0);
        return worst;
      });
    }
    await page.close();
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  times.sort((a, b) => a - b);
  console.log(times[Math.floor(times.length / 2)].toFixed(0) + " " + slowest.toFixed(1) + " " + slowestFind.toFixed(1));
})();
