// Opens replay pages that BRANTM wrote in headless Chromium and checks them against the trace of
// the same battle, works the controls, and saves a screenshot.
//
//   node replay_test.js DIR SCREENSHOT
//
// DIR holds, for each battle NAME: NAME.html and NAME.trace. Prints what it checked; exits 0 when
// all passed, 1 on a failure, 77 (skipped) when Chromium or puppeteer-core is missing.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");

const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
let puppeteer;
try {
  puppeteer = require("puppeteer-core");
} catch (e) {
  console.log("SKIP: puppeteer-core is not installed (npm ci in tests/browser)");
  process.exit(77);
}
if (!fs.existsSync(CHROMIUM)) {
  console.log("SKIP: no Chromium at " + CHROMIUM + " (apt-get install chromium)");
  process.exit(77);
}

const [dir, screenshot] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log("FAIL: " + what);
  }
  return ok;
}

// The state after each step of a trace, rebuilt from its lines: the cells' texts and owners and
// the task queues, kept for the steps asked for.
function replayTrace(text, wanted) {
  const lines = text.split("\n");
  const [, , coresize, , programs] = lines[0].split(" ").map(Number);
  const cells = new Array(coresize).fill("DAT.F $0, $0");
  const owner = new Array(coresize).fill(-1);
  const queues = Array.from({ length: programs }, () => []);
  const names = [];
  const cycleEnd = [0];  // steps run when each cycle ends
  const states = new Map();
  let step = 0, prog = -1;
  const keep = () => {
    if (wanted.has(step)) states.set(step, { cells: cells.slice(), owner: owner.slice(), queues: queues.map(q => q.slice()) });
  };
  for (const line of lines) {
    const f = line.split(" ");
    const rest = n => f.slice(n).join(" ");
    switch (f[0]) {
      case "program": names[+f[1]] = rest(3); break;
      case "load": cells[+f[1]] = rest(3); owner[+f[1]] = +f[2]; break;
      case "task": queues[+f[1]].push(+f[2]); break;
      case "step": {
        keep();  // the state after the steps before this one
        step = +f[1];
        const cycle = +f[2];
        prog = +f[3];
        cycleEnd[cycle] = step;
        const at = +f[4];
        check(queues[prog].shift() === at, "step " + step + " runs the task at the front of its queue");
        check(cells[at] === rest(5), "step " + step + " runs the cell as the trace last wrote it");
        owner[at] = prog;
        break;
      }
      case "write": cells[+f[1]] = rest(2); owner[+f[1]] = prog; break;
      case "queue": if (f[3] === "front") queues[+f[1]].unshift(+f[2]); else queues[+f[1]].push(+f[2]); break;
    }
  }
  keep();
  return { names, steps: step, states, cycleEnd, coresize };
}

async function openPage(browser, file) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const errors = [], requests = [];
  page.on("console", m => { if (m.type() === "error" || m.type() === "warning") errors.push(m.text()); });
  page.on("pageerror", e => errors.push(String(e)));
  page.on("request", r => requests.push(r.url()));
  const url = "file://" + path.resolve(file);
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.brantReplay !== undefined, { timeout: 30000 });
  return { page, errors, requests, url };
}

async function compareAt(page, trace, cycles) {
  for (const cycle of cycles) {
    const step = cycle === 0 ? 0 : trace.cycleEnd[cycle];
    const shown = await page.evaluate(c => {
      const r = window.brantReplay;
      const step = r.seekCycle(c);
      const cells = [], owner = [];
      for (let a = 0; a < r.coresize; a++) { const x = r.cell(a); cells.push(x.text); owner.push(x.owner); }
      const tasks = r.programs.map((_, p) => r.tasks(p));
      return { step, cells, owner, tasks };
    }, cycle);
    const want = trace.states.get(step);
    check(shown.step === step, "cycle " + cycle + " ends after step " + step + " (page: " + shown.step + ")");
    let bad = 0;
    for (let a = 0; a < trace.coresize; a++) {
      if (shown.cells[a] !== want.cells[a] || shown.owner[a] !== want.owner[a]) {
        if (bad++ < 3)
          check(false, "cycle " + cycle + ", cell " + a + ": page " + JSON.stringify([shown.cells[a], shown.owner[a]]) +
                " trace " + JSON.stringify([want.cells[a], want.owner[a]]));
      }
    }
    check(bad === 0, "cycle " + cycle + ": every cell as the trace has it (" + bad + " differ)");
    check(JSON.stringify(shown.tasks) === JSON.stringify(want.queues), "cycle " + cycle + ": task queues as the trace has them");
  }
}

async function run() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "brant-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run", "--user-data-dir=" + profile],
  });
  try {
    const battles = fs.readdirSync(dir).filter(f => f.endsWith(".html")).map(f => f.slice(0, -5)).sort();
    check(battles.length > 0, "replay pages to open in " + dir);
    for (const name of battles) {
      const text = fs.readFileSync(path.join(dir, name + ".trace"), "utf8");
      const header = replayTrace(text, new Set());
      // Cycles to visit: the start, the first, the last and some between, forth and back, so
      // that jumps go both ways across the page's keyframes.
      const last = header.cycleEnd.length - 1;
      const cycles = [0, 1, Math.floor(last / 2), last, 2, Math.floor(last / 3), last - 1, Math.floor(last / 7) + 1]
        .filter(c => c >= 0 && c <= last);
      const trace = replayTrace(text, new Set(cycles.map(c => (c === 0 ? 0 : header.cycleEnd[c]))));
      const { page, errors, requests, url } = await openPage(browser, path.join(dir, name + ".html"));
      const info = await page.evaluate(() => ({ steps: window.brantReplay.steps, programs: window.brantReplay.programs }));
      check(info.steps === trace.steps, name + ": steps " + info.steps + " as the trace's " + trace.steps);
      check(JSON.stringify(info.programs) === JSON.stringify(trace.names), name + ": the programs' names");
      await compareAt(page, trace, cycles);
      await controls(page, name, trace);
      if (name === battles[0]) {
        await page.evaluate(() => { window.brantReplay.seek(Math.floor(window.brantReplay.steps / 3)); });
        await page.mouse.move(200, 150);
        fs.mkdirSync(path.dirname(screenshot), { recursive: true });
        await page.screenshot({ path: screenshot });
      }
      check(errors.length === 0, name + ": no error in the console: " + errors.join(" | "));
      check(requests.length === 1 && requests[0] === url, name + ": nothing requested but the page: " + requests.join(" "));
      await page.close();
      console.log(name + ": " + trace.steps + " steps, cycles " + cycles.join(" ") + " checked");
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Works the buttons, the slider, the keys, the inspector and the program list.
async function controls(page, name, trace) {
  const r = () => page.evaluate(() => ({ step: window.brantReplay.step, cycle: window.brantReplay.cycle }));
  const seek = n => page.evaluate(n => window.brantReplay.seek(n), n);
  const mid = trace.cycleEnd[Math.floor((trace.cycleEnd.length - 1) / 2)];
  await seek(mid);
  await page.click("#fwd-step");
  check((await r()).step === mid + 1, name + ": the step button runs one step");
  await page.click("#back-step");
  check((await r()).step === mid, name + ": the back button undoes it");
  const c = (await r()).cycle;
  await page.click("#fwd-cycle");
  check((await r()).step === trace.cycleEnd[c + 1], name + ": the cycle button runs to the end of the next cycle");
  await page.click("#back-cycle");
  check((await r()).step === trace.cycleEnd[c], name + ": the cycle-back button returns");
  await page.click("body");
  await page.keyboard.press("ArrowRight");
  check((await r()).step === mid + 1, name + ": Right runs one step");
  await page.keyboard.press("ArrowLeft");
  check((await r()).step === mid, name + ": Left goes back one");
  await page.keyboard.down("Shift");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.up("Shift");
  check((await r()).step === trace.cycleEnd[c + 1], name + ": Shift+Right runs a cycle");
  await page.keyboard.press("End");
  check((await r()).step === trace.steps, name + ": End goes to the last step");
  await page.keyboard.press("Home");
  check((await r()).step === 0, name + ": Home goes to the core as loaded");
  // The slider jumps.
  await page.$eval("#slider", (el, n) => { el.value = n; el.dispatchEvent(new Event("input")); }, mid);
  check((await r()).step === mid, name + ": the slider jumps");
  // Play runs forward until paused, by the button and by the space bar.
  await page.select("#speed", "100000 steps/s");
  await page.click("#play");
  await new Promise(res => setTimeout(res, 300));
  await page.keyboard.press(" ");
  const played = (await r()).step;
  check(played > mid, name + ": play runs steps (" + mid + " to " + played + ")");
  await new Promise(res => setTimeout(res, 150));
  check((await r()).step === played, name + ": the space bar pauses");
  // The inspector describes the cell under the pointer; the queue shows the chosen program's.
  await seek(mid);
  const box = await page.$eval("#core", el => { const b = el.getBoundingClientRect(); return { x: b.left, y: b.top }; });
  await page.mouse.move(box.x + 2, box.y + 2);
  const inspected = await page.$eval("#inspector", el => el.textContent);
  const cell0 = await page.evaluate(() => window.brantReplay.cell(0));
  check(inspected.includes("address 0") && inspected.includes(cell0.signed), name + ": the inspector shows cell 0: " + inspected);
  await page.keyboard.press(String(trace.names.length));
  const queue = await page.$eval("#queue", el => el.textContent);
  const tasks = await page.evaluate(p => window.brantReplay.tasks(p), trace.names.length - 1);
  check(queue.startsWith(trace.names[trace.names.length - 1]) && (tasks.length === 0 || queue.includes(tasks.join(" ").slice(0, 40))),
        name + ": the queue of the program chosen by its number: " + queue.slice(0, 80));
}

run().then(() => process.exit(failures ? 1 : 0), e => { console.log("FAIL: " + (e && e.stack || e)); process.exit(1); });
