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
// the task queues, kept for the steps asked for; and what each step did (`records`, from step 1
// at index 0), with its program's task count after it.
function replayTrace(text, wanted) {
  const lines = text.split("\n");
  // The header line ("trace VERSION ..."), then the round's line.
  const [, , coresize, , programs] = lines.find(l => l.startsWith("round ")).split(" ").map(Number);
  const cells = new Array(coresize).fill("DAT.F $0, $0");
  const owner = new Array(coresize).fill(-1);
  const queues = Array.from({ length: programs }, () => []);
  const names = [];
  const cycleEnd = [0];  // steps run when each cycle ends
  const states = new Map();
  const records = [];
  let step = 0, prog = -1, rec = null;
  const keep = () => {
    if (wanted.has(step)) states.set(step, { cells: cells.slice(), owner: owner.slice(), queues: queues.map(q => q.slice()) });
  };
  const finish = () => { if (rec) { rec.ended = rec.queued.length === 0; rec.tasks = queues[rec.program].length; } };
  const stored = (at, decrement) => {
    if (!rec.written.includes(at)) rec.written.push(at);
    if (decrement && !rec.decremented.includes(at)) rec.decremented.push(at);
    rec.events.push({ at, decrement });
  };
  for (const line of lines) {
    const f = line.split(" ");
    const rest = n => f.slice(n).join(" ");
    switch (f[0]) {
      case "program": names[+f[1]] = rest(3); break;
      case "load": cells[+f[1]] = rest(3); owner[+f[1]] = +f[2]; break;
      case "task": queues[+f[1]].push(+f[2]); break;
      case "step": {
        finish();
        keep();  // the state after the steps before this one
        step = +f[1];
        const cycle = +f[2];
        prog = +f[3];
        cycleEnd[cycle] = step;
        const at = +f[4];
        check(queues[prog].shift() === at, "step " + step + " runs the task at the front of its queue");
        check(cells[at] === rest(5), "step " + step + " runs the cell as the trace last wrote it");
        owner[at] = prog;
        rec = { step, cycle, program: prog, address: at, text: rest(5), written: [], decremented: [], queued: [], ended: false,
                events: [], died: false };
        records.push(rec);
        break;
      }
      case "write": case "decrement":
        cells[+f[1]] = rest(2); owner[+f[1]] = prog;
        stored(+f[1], f[0] === "decrement");
        break;
      case "queue":
        if (f[3] === "front") queues[+f[1]].unshift(+f[2]); else queues[+f[1]].push(+f[2]);
        rec.queued.push(+f[2]);
        break;
      case "died": rec.died = true; break;
    }
  }
  finish();
  keep();
  // The round's line as brantm --rounds writes it.
  const [, round, , , , first] = lines.find(l => l.startsWith("round ")).split(" ").map(Number);
  const positions = lines.filter(l => l.startsWith("program ")).map(l => +l.split(" ")[2]);
  const survivors = names.map((_, p) => p).filter(p => !records.some(r => r.died && r.program === p));
  const roundLine = "round=" + round + " first=" + first + " cycle=" + (cycleEnd.length - 1) + " positions=" +
                    positions.join(",") + " survivors=" + survivors.join(",");
  const initialTasks = [];
  for (const line of lines) { const f = line.split(" "); if (f[0] === "task") initialTasks[+f[1]] = (initialTasks[+f[1]] || 0) + 1; }
  return { names, steps: step, states, cycleEnd, coresize, records, initialTasks, roundLine };
}

// find() as the page documents it, worked out from the trace's records.
function traceFind(trace, cond, from, dir) {
  const n = trace.records.length, N = trace.coresize;
  const wrap = x => ((x % N) + N) % N;
  let match;
  if ("event" in cond) {
    const lo = wrap(cond.from), hi = cond.to === undefined ? lo : wrap(cond.to);
    const inRange = x => (lo <= hi ? x >= lo && x <= hi : x >= lo || x <= hi);
    const by = r => cond.program === undefined || r.program === cond.program;
    if (cond.event === "execute") match = r => by(r) && inRange(r.address);
    else match = r => by(r) && r.events.some(e => (cond.event === "write" || e.decrement) && inRange(e.at));
  } else if ("died" in cond) {
    match = r => r.died && r.program === cond.died;
  } else if ("tasks" in cond) {
    // The count of the program before each step: its count after its last step, or its first.
    const before = [], count = trace.initialTasks.slice();
    for (const r of trace.records) { before.push(count[r.program] || 0); count[r.program] = r.tasks; }
    const holds = c => ("atLeast" in cond ? c >= cond.atLeast : c <= cond.atMost);
    match = r => r.program === cond.tasks && holds(r.tasks) && !holds(before[r.step - 1]);
  } else {
    match = r => r.cycle >= cond.cycle && (r.step === 1 || trace.records[r.step - 2].cycle < cond.cycle);
  }
  if (dir > 0) { for (let s = Math.max(1, from + 1); s <= n; s++) if (match(trace.records[s - 1])) return s; }
  else { for (let s = Math.min(n, from - 1); s >= 1; s--) if (match(trace.records[s - 1])) return s; }
  return -1;
}

// lastStep() for every step, and find() for conditions of every kind from several steps, both
// ways, against the trace.
async function debuggerAgainstTrace(page, name, trace) {
  const shown = await page.evaluate(() => {
    const r = window.brantReplay, out = [];
    for (let n = 1; n <= r.steps; n++) out.push(r.lastStep(n));
    return out;
  });
  let bad = 0;
  for (const want of trace.records) {
    const { step, cycle, program, address, text, written, decremented, queued, ended } = want;
    const w = JSON.stringify({ step, cycle, program, address, text, written, decremented, queued, ended });
    const got = JSON.stringify(shown[step - 1]);
    if (got !== w && bad++ < 3) check(false, name + ": lastStep(" + step + ") " + got + ", the trace " + w);
  }
  check(bad === 0, name + ": lastStep of every step as the trace has it (" + bad + " differ)");
  const decrements = trace.records.filter(r => r.decremented.length > 0);

  const N = trace.coresize, steps = trace.steps, last = trace.records[steps - 1];
  const some = (list, k) => list.length ? list[Math.floor(list.length * k)] : undefined;
  const written = some(trace.records.filter(r => r.written.length > 0), 0.6);
  const conds = [
    { event: "execute", from: trace.records[0].address, to: trace.records[0].address + 2 },
    { event: "execute", from: last.address, program: last.program },
    { event: "execute", from: N - 3, to: 3 },
    { event: "write", from: N - 40, to: 40 },
    { cycle: 1 }, { cycle: Math.ceil(last.cycle / 2) }, { cycle: last.cycle }, { cycle: last.cycle + 1 },
  ];
  if (written) conds.push({ event: "write", from: written.written[0] - 1, to: written.written[0] + 1 },
                          { event: "write", from: written.written[0], program: written.program });
  const dec = some(decrements, 0.5);
  if (dec) conds.push({ event: "decrement", from: dec.decremented[0] }, { event: "decrement", from: 0, to: N - 1, program: dec.program });
  for (let p = 0; p < trace.names.length; p++) {
    const peak = Math.max(...trace.records.filter(r => r.program === p).map(r => r.tasks), 0);
    conds.push({ died: p }, { tasks: p, atLeast: 2 }, { tasks: p, atLeast: peak }, { tasks: p, atMost: 1 }, { tasks: p, atMost: 0 });
  }
  const froms = [0, 1, Math.floor(steps / 3), Math.floor(steps / 2), steps - 1, steps];
  const asked = [];
  for (const c of conds) for (const f of froms) for (const d of [1, -1]) asked.push([c, f, d]);
  const got = await page.evaluate(list => list.map(([c, f, d]) => window.brantReplay.find(c, f, d)), asked);
  let wrong = 0, found = 0;
  asked.forEach(([c, f, d], k) => {
    const want = traceFind(trace, c, f, d);
    if (want > 0) found++;
    if (got[k] !== want && wrong++ < 5) check(false, name + ": find(" + JSON.stringify(c) + ", " + f + ", " + d + ") " + got[k] + ", the trace " + want);
  });
  check(wrong === 0, name + ": find as the trace has it, " + asked.length + " questions (" + wrong + " differ)");
  check(found > asked.length / 4, name + ": find's questions mostly have answers (" + found + " of " + asked.length + ")");
  return decrements.length;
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
    let decrements = 0;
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
      const info = await page.evaluate(() => ({ steps: window.brantReplay.steps, programs: window.brantReplay.programs,
                                                step: window.brantReplay.step }));
      check(info.step === 0, name + ": the page opens at step 0 (" + info.step + ")");
      check(info.steps === trace.steps, name + ": steps " + info.steps + " as the trace's " + trace.steps);
      check(JSON.stringify(info.programs) === JSON.stringify(trace.names), name + ": the programs' names");
      await roundInWords(page, name, trace);
      // Play, as the page opens, plays.
      await page.click("#play");
      await new Promise(res => setTimeout(res, 400));
      const playing = await page.evaluate(() => window.brantReplay.step);
      await page.click("#play");
      check(playing > 0, name + ": Play advances from the opening (step " + playing + ")");
      await compareAt(page, trace, cycles);
      decrements += await debuggerAgainstTrace(page, name, trace);
      await controls(page, name, trace);
      await debuggerControls(page, name, trace);
      if (name === battles[0]) {
        await page.evaluate(() => { window.brantReplay.seek(Math.floor(window.brantReplay.steps / 3)); });
        await page.mouse.move(200, 150);
        fs.mkdirSync(path.dirname(screenshot), { recursive: true });
        await page.screenshot({ path: screenshot });
      }
      await layoutAtSizes(page, name, trace, name === battles[0] ? screenshot : null);
      check(errors.length === 0, name + ": no error in the console: " + errors.join(" | "));
      check(requests.length === 1 && requests[0] === url, name + ": nothing requested but the page: " + requests.join(" "));
      await page.close();
      console.log(name + ": " + trace.steps + " steps, cycles " + cycles.join(" ") + " checked");
    }
    check(decrements > 0, "the battles decrement cells, so that decrements are checked");
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The round's panel: its record as the trace has it, in words, the programs numbered from 1 as
// the program list numbers them; the line of brantm --rounds only in its tooltip.
async function roundInWords(page, name, trace) {
  const roundLine = await page.evaluate(() => window.brantReplay.roundLine);
  check(roundLine === trace.roundLine, name + ": the round's line " + roundLine + " as the trace's " + trace.roundLine);
  const fields = Object.fromEntries(trace.roundLine.split(" ").map(f => f.split("=")));
  const named = p => (Number(p) + 1) + ". " + trace.names[p];
  const list = v => (v === "" ? [] : v.split(","));
  const survivors = list(fields.survivors);
  const want = [
    "round " + fields.round + ": " + named(fields.first) + " moved first",
    "loaded at " + list(fields.positions).map((at, p) => at + " (" + named(p) + ")").join(", "),
    "ended in cycle " + Number(fields.cycle).toLocaleString("en") + (survivors.length > (trace.names.length > 1 ? 1 : 0) ? ", the limit" : "") +
      "; " + (survivors.length ? survivors.map(named).join(", ") + " survived" : "no program survived"),
  ];
  // A round chosen by what happened in it says why, below its number.
  const chosen = await page.evaluate(() => window.brantReplay.chosen);
  if (name.startsWith("e-first-tie")) check(chosen === "the first tie (--round tie)", name + ": chosen as " + chosen);
  if (chosen) want.splice(1, 0, "chosen as " + chosen);
  const shown = await page.$$eval("#roundline div", ds => ds.map(d => d.textContent));
  check(JSON.stringify(shown) === JSON.stringify(want), name + ": the round in words " + JSON.stringify(shown) + ", the trace's " + JSON.stringify(want));
  const title = await page.$eval("#roundline", el => el.title);
  check(title.endsWith(trace.roundLine), name + ": the round's line in the tooltip: " + title);
}

// The page at a small window and a large one, each saved beside the screenshot (when one is
// named): the line of the last step shown whole, the listing above the fold, no address of the
// task queue broken over two lines, and the writer of a cell a link to the step that wrote it.
async function layoutAtSizes(page, name, trace, screenshot) {
  // The step whose line is the longest, by what it names; the longest queue, of its program.
  const longest = trace.records.reduce((a, r) => (r.written.length + r.queued.length > a.written.length + a.queued.length ? r : a));
  const crowded = trace.records.reduce((a, r) => (r.tasks > a.tasks ? r : a));
  const settled = () => page.evaluate(() => new Promise(res => requestAnimationFrame(() => requestAnimationFrame(res))));
  for (const [width, height] of [[1024, 700], [1600, 1000]]) {
    const size = width + "x" + height;
    await page.setViewport({ width, height });
    await page.evaluate(n => window.brantReplay.seek(n), crowded.step);
    await page.keyboard.press(String(crowded.program + 1));
    const queue = await page.evaluate(() => {
      // Each address of the queue on one line: a range over it has one box.
      const node = document.getElementById("queue").firstChild, text = node ? node.textContent : "", broken = [];
      for (const m of text.matchAll(/\d+/g)) {
        const r = document.createRange();
        r.setStart(node, m.index); r.setEnd(node, m.index + m[0].length);
        if (r.getClientRects().length !== 1) broken.push(m[0]);
      }
      return { broken, lines: Math.round(document.getElementById("queue").scrollHeight / parseFloat(getComputedStyle(node.parentNode).lineHeight)) };
    });
    check(queue.broken.length === 0, name + " at " + size + ": no address of the task queue (" + crowded.tasks + " tasks, " + queue.lines +
          " lines) broken over lines: " + queue.broken.join(" "));
    await page.evaluate(n => window.brantReplay.seek(n), longest.step);
    await settled();  // the page lays out again once its size has settled
    const seen = await page.evaluate(() => {
      const inside = el => { const b = el.getBoundingClientRect(); return b.top >= 0 && b.bottom <= innerHeight && b.left >= 0 && b.right <= innerWidth; };
      const line = document.getElementById("laststep");
      return { lineWhole: line.scrollWidth <= line.clientWidth && inside(line), line: line.textContent,
               listing: inside(document.querySelector("#listing tr.centre")), core: inside(document.getElementById("core")) };
    });
    check(seen.lineWhole, name + " at " + size + ": the line of the last step shown whole: " + seen.line);
    check(seen.listing, name + " at " + size + ": the listing's centre above the fold");
    check(seen.core, name + " at " + size + ": the core inside the window");
    if (screenshot) await page.screenshot({ path: screenshot.replace(/\.png$/, "") + "-" + size + ".png" });
  }
  await page.setViewport({ width: 1280, height: 800 });
  // A cell written in the middle of the round, clicked: its writer links to the step that wrote it.
  const mid = Math.floor(trace.steps / 2);
  let wrote = null;
  for (let n = mid; n >= 1 && !wrote; n--) if (trace.records[n - 1].written.length) wrote = trace.records[n - 1];
  if (!check(wrote !== null, name + ": a cell written before step " + mid)) return;
  const cell = wrote.written[0];
  await page.mouse.move(1, 1);  // off the core, where the inspector shows the cell kept
  await page.evaluate((n, x) => { window.brantReplay.seek(n); window.brantReplay.select(x); }, mid, cell);
  const link = await page.$eval("#inspector a", a => ({ step: Number(a.dataset.step), text: a.textContent })).catch(() => null);
  check(link !== null && link.step === wrote.step && link.text.includes("cycle " + wrote.cycle),
        name + ": cell " + cell + " links to step " + wrote.step + ", which wrote it: " + JSON.stringify(link));
  if (link) {
    await page.click("#inspector a");
    check((await page.evaluate(() => window.brantReplay.step)) === wrote.step, name + ": the writer's link seeks to its step");
  }
  await page.evaluate(() => window.brantReplay.select(-1));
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

// The run-until form and its keys, the links of the deaths, and the line of the last step.
async function debuggerControls(page, name, trace) {
  const step = () => page.evaluate(() => window.brantReplay.step);
  const seek = n => page.evaluate(n => window.brantReplay.seek(n), n);
  const mid = Math.floor(trace.steps / 2);
  // Run until the first program executes anywhere in the core, forward and back.
  await seek(mid);
  await page.select("#until-kind", "execute");
  await page.select("#until-program", "0");
  await page.$eval("#until-from", el => { el.value = "0"; });
  await page.$eval("#until-to", (el, n) => { el.value = String(n - 1); }, trace.coresize);
  const cond = { event: "execute", from: 0, to: trace.coresize - 1, program: 0 };
  await page.click("#until-fwd");
  check((await step()) === traceFind(trace, cond, mid, 1), name + ": run until forward");
  await seek(mid);
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press("[");
  const back = traceFind(trace, cond, mid, -1);
  check((await step()) === (back < 0 ? mid : back), name + ": [ runs until backward");
  await page.keyboard.press("]");
  const forth = traceFind(trace, cond, back < 0 ? mid : back, 1);
  check((await step()) === (forth < 0 ? (back < 0 ? mid : back) : forth), name + ": ] runs until forward");
  // A program's tasks reaching a count.
  await page.select("#until-kind", "atLeast");
  await page.select("#until-program", "0");
  await page.$eval("#until-value", el => { el.value = "2"; });
  await seek(0);
  await page.click("#until-fwd");
  const split = traceFind(trace, { tasks: 0, atLeast: 2 }, 0, 1);
  check((await step()) === (split < 0 ? 0 : split), name + ": run until the first program has two tasks");
  // Each death listed is a link to its step.
  const deaths = trace.records.filter(r => r.died);
  const links = await page.$$eval("#ending a", as => as.map(a => Number(a.dataset.step)));
  check(deaths.every(d => links.includes(d.step)), name + ": every death is a link: " + links.join(" "));
  if (deaths.length) {
    await seek(0);
    await page.click("#ending a");
    check((await step()) === links[0], name + ": the first link seeks to its step");
  }
  // The line of the last step names the program, the address and the text, and what it did.
  const r = trace.records[mid - 1];
  await seek(mid);
  const line = await page.$eval("#laststep", el => el.textContent);
  const pad = x => String(x).padStart(String(trace.coresize - 1).length, "0");
  check(line.startsWith("step " + mid.toLocaleString("en") + " (cycle " + r.cycle.toLocaleString("en") + "): ") &&
        line.includes(trace.names[r.program] + " ran " + pad(r.address) + " ") &&
        r.written.every(x => line.includes(pad(x))) && r.queued.every(x => line.includes(pad(x))),
        name + ": the line of the last step: " + line);
  // At each death's step, the line ends with the program's name and "died".
  for (const d of deaths) {
    await seek(d.step);
    const said = await page.$eval("#laststep", el => el.textContent);
    check(said.endsWith(": " + trace.names[d.program] + " died"), name + ": the line at the death of step " + d.step + ": " + said);
  }
  // After a seek, the one row of the listing marked "*" is the address the last step ran, shown
  // a few rows off the listing's centre.
  for (const n of [1, 2, 3, mid, trace.steps]) {
    await seek(n);
    const ran = trace.records[n - 1].address;
    await page.$eval("#listing-address", (el, x) => { el.value = String(x); el.dispatchEvent(new Event("change")); },
                     (ran + 3) % trace.coresize);
    const marked = await page.$$eval("#listing tr", rows => rows.filter(r => r.cells[0].textContent.startsWith("*"))
                                                                .map(r => r.cells[1].textContent));
    check(JSON.stringify(marked) === JSON.stringify([pad(ran)]), name + ": after seek(" + n + ") the row marked * is " + pad(ran) +
          ": " + marked.join(" "));
  }
  // The listing follows the chosen program's next task.
  const next = await page.evaluate(() => window.brantReplay.tasks(0)[0]);
  await page.select("#listing-follow", "0");
  const centre = await page.$eval("#listing tr.centre", el => el.cells[1].textContent);
  if (next !== undefined) check(centre === pad(next), name + ": the listing is centred on the next task: " + centre);
}

run().then(() => process.exit(failures ? 1 : 0), e => { console.log("FAIL: " + (e && e.stack || e)); process.exit(1); });
