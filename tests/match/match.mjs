// Plays games between two UCI engines the way a GUI does: the runner keeps both clocks, sends
// `position startpos moves ...` (in Chess960, `position fen <start> moves ...`) and `go wtime
// btime winc binc`, and a rules library referees every move. Illegal moves, crashes, time
// forfeits and hangs lose the game with their reason.
import { appendFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Chess960Referee, StandardReferee } from './referee.mjs';
import { UciEngine } from './uci-engine.mjs';
import { checkLine } from './uci-output.mjs';
import { seededRandom } from '../oracle/perft_lib.mjs';

// Balanced opening lines, each played once with each colour.
export const OPENINGS = [
  ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6'],
  ['e2e4', 'c7c5', 'g1f3', 'd7d6', 'd2d4', 'c5d4'],
  ['e2e4', 'e7e6', 'd2d4', 'd7d5', 'b1c3', 'g8f6'],
  ['e2e4', 'c7c6', 'd2d4', 'd7d5', 'e4e5', 'c8f5'],
  ['d2d4', 'd7d5', 'c2c4', 'e7e6', 'b1c3', 'g8f6'],
  ['d2d4', 'g8f6', 'c2c4', 'g7g6', 'b1c3', 'f8g7'],
  ['d2d4', 'g8f6', 'c2c4', 'e7e6', 'g1f3', 'b7b6'],
  ['c2c4', 'e7e5', 'b1c3', 'g8f6', 'g1f3', 'b8c6'],
  ['g1f3', 'd7d5', 'g2g3', 'g8f6', 'f1g2', 'e7e6'],
  ['e2e4', 'e7e5', 'g1f3', 'g8f6', 'f3e5', 'd7d6'],
  ['d2d4', 'd7d5', 'c2c4', 'c7c6', 'g1f3', 'g8f6'],
  ['e2e4', 'd7d6', 'd2d4', 'g8f6', 'b1c3', 'g7g6'],
];

const MAX_PLIES = 600;

// The time limits our engine computes from a clock, for the time report: the move overhead off
// the clock, a reserve of 5% and a second (a tenth of the clock when that is less, but at least
// 0.3 s), then a soft target of
// the clock spread over 30 moves and a hard limit of half the clock plus increments, both within
// the clock less 50 ms, or most of the increment when that is more and the clock holds it (below
// one second, in proportion to what is left of it).
export function timeLimits(timeMs, incMs, ponder = false, overheadMs = 0) {
  const clock = Math.max(0, timeMs - overheadMs) / 1000;
  const time = Math.max(0, clock * 0.95 - Math.min(1.0, Math.max(0.3, 0.1 * clock)));
  const inc = incMs > 0 ? incMs / 1000 : 0;
  const n = 30;
  const total = time + inc * (n - 1);
  let alloc = total / n;
  if (ponder) alloc *= 1.25;
  const usable = Math.max(0, clock - 0.05);
  const kept = Math.min(1, usable / 1.0);
  const softRule = Math.min(alloc, time);
  const hardRule = Math.min(time, Math.max(softRule, total * 0.5));
  const soft = Math.max(Math.min(softRule, usable), Math.min(0.75 * kept * inc, usable));
  const hard = Math.max(Math.min(hardRule, usable), Math.min(kept * inc, usable));
  return { soft, hard };
}

function gamePhase(ply) {
  if (ply < 30) return 'opening';
  if (ply < 80) return 'middlegame';
  return 'endgame';
}

// The last score an engine reported before its bestmove, from the mover's side: { cp } or
// { mate }, with the depth; null when it printed none.
export function lastScore(lines) {
  for (let i = lines.length - 1; i >= 0; i--) {
    const m = /^info .*\bdepth (\d+)\b.*\bscore (cp|mate) (-?\d+)/.exec(lines[i]);
    if (m && !/\b(upperbound|lowerbound)\b/.test(lines[i]) && !/\bmultipv (?!1\b)\d+/.test(lines[i])) {
      return { depth: Number(m[1]), [m[2]]: Number(m[3]) };
    }
  }
  return null;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The seeded generator of the perft cross-checks draws a match's Chess960 start positions too,
// so that they can be drawn again.
export { seededRandom };

// The back rank of Chess960 start position n (0..959) in the standard numbering, where 518 is
// the standard start: bishops on light and dark squares, the queen, the knights, then rook,
// king, rook on the three files left.
export function chess960BackRank(n) {
  const rank = Array(8).fill(null);
  const free = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  rank[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  rank[free()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
  const f = free();
  rank[f[knights[0]]] = 'N';
  rank[f[knights[1]]] = 'N';
  const [a, k, h] = free();
  rank[a] = 'R';
  rank[k] = 'K';
  rank[h] = 'R';
  return rank.join('');
}

// The FEN of Chess960 start position n, its castling field in Shredder-FEN (the rooks' files,
// HAha) or, with xfen, in X-FEN (KQkq).
export function chess960Fen(n, xfen = false) {
  const back = chess960BackRank(n);
  const files = [...back].map((p, i) => (p === 'R' ? 'abcdefgh'[i] : '')).filter(Boolean);
  const castling = xfen ? 'KQkq' : files[1].toUpperCase() + files[0].toUpperCase() + files[1] + files[0];
  return `${back.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${back} w ${castling} - 0 1`;
}

// Plays one game; returns { result, reason, moves, times, scores, white, black }. With startFen
// the game is Chess960 from that position (both engines must have UCI_Chess960 on), refereed by
// chessops. delayMs: held back before each bestmove is accepted and charged to the mover's clock,
// as a network between engine and server would.
export async function playGame({ white, black, opening = [], startFen = null, tc, hangMs = 5000, marginMs = 50, delayMs = 0 }) {
  const overheadOf = (e) => Number(e.options?.['Move Overhead'] ?? 0);
  const engines = [white, black];
  const referee = startFen ? new Chess960Referee(startFen) : new StandardReferee();
  const moves = referee.moves;
  const times = [];
  const scores = [];
  const records = [];
  for (const m of opening) {
    if (!referee.play(m)) throw new Error(`opening move ${m} is not legal`);
    times.push(null);
    scores.push(null);
  }
  const clock = [tc.baseMs, tc.baseMs];
  const finish = (result, reason) => ({ result, reason, moves, times, scores, records, fen: referee.fen(), referee });
  const lose = (side, reason) => finish(side === 0 ? '0-1' : '1-0', reason);

  for (const e of engines) {
    e.send('ucinewgame');
  }
  for (const e of engines) {
    try {
      await e.ready();
    } catch (err) {
      return lose(engines.indexOf(e), `${e.name} ${err.reason === 'crash' ? 'crashed' : 'hung'} before the game`);
    }
  }

  // An engine with Ponder on thinks on the opponent's time about the reply it expects
  // (`position ... <expected>`, `go ponder ...`); when the opponent plays it the runner sends
  // ponderhit and its clock runs from there, otherwise stop (the answer is dropped) and a new go.
  const ponders = engines.map((e) => String(e.options?.Ponder) === 'true');
  const expecting = [null, null];
  const goWords = () => `wtime ${clock[0]} btime ${clock[1]} winc ${tc.incMs} binc ${tc.incMs}`;
  const isBestmove = (l) => l.startsWith('bestmove');

  while (true) {
    const over = referee.end();
    if (over) return finish(over.result, over.reason);
    if (moves.length >= MAX_PLIES) return finish('1/2-1/2', 'adjudicated: game too long');

    const side = referee.turn();
    const engine = engines[side];
    const remaining = clock[side];
    const expected = expecting[side];
    expecting[side] = null;
    let started;
    if (expected && expected === moves[moves.length - 1]) {
      engine.send('ponderhit');
      started = process.hrtime.bigint();
    } else {
      if (expected) {
        engine.send('stop');
        try {
          await engine.waitFor(isBestmove, hangMs);
        } catch (err) {
          if (err.reason === 'crash') return lose(side, `${engine.name} crashed`);
          return lose(side, `${engine.name} hung (no bestmove ${hangMs} ms after stop)`);
        }
      }
      engine.send(referee.positionCommand());
      engine.send(`go ${goWords()}`);
      started = process.hrtime.bigint();
    }
    let answer;
    try {
      answer = await engine.waitFor(isBestmove, remaining + hangMs);
    } catch (err) {
      if (err.reason === 'crash') return lose(side, `${engine.name} crashed`);
      return lose(side, `${engine.name} hung (no bestmove ${hangMs} ms after its clock ran out)`);
    }
    if (delayMs > 0) await sleep(delayMs);
    const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    const limits = timeLimits(remaining, tc.incMs, ponders[side], overheadOf(engine));
    // The engine's own account of the search time (its last "time" before bestmove; from go,
    // so pondering included), to tell the engine's lateness from the pipes' and the machine's.
    const own = answer.before.map((l) => /^info .*\btime (\d+)/.exec(l)).filter(Boolean).pop();
    records.push({
      side, ply: moves.length, phase: gamePhase(moves.length), elapsed, remaining, ...limits,
      ponderhit: Boolean(expected && expected === moves[moves.length - 1]), reported: own ? Number(own[1]) : null,
    });
    if (elapsed > remaining + marginMs) {
      return lose(side, `${engine.name} lost on time (${elapsed.toFixed(0)} ms used, ${remaining} ms left)`);
    }
    clock[side] = Math.max(0, remaining - Math.round(elapsed)) + tc.incMs;

    const words = answer.line.split(/\s+/);
    const text = words[1] ?? '';
    if (!referee.play(text)) return lose(side, `${engine.name} played an illegal move: ${answer.line}`);
    times.push(elapsed);
    scores.push(lastScore(answer.before));

    if (ponders[side] && words[2] === 'ponder' && !referee.end()) {
      const guess = words[3] ?? '';
      if (referee.canPlay(guess)) {
        engine.send(`${referee.positionCommand()} ${guess}`);
        engine.send(`go ponder ${goWords()}`);
        expecting[side] = guess;
      } else {
        engine.malformed.push({ line: answer.line, complaint: 'the ponder move is not legal after the best move' });
      }
    }
  }
}

export function pgnOf(game, round) {
  const tags = [
    ['Event', game.event ?? 'Osprel match'],
    ['Site', 'local'],
    ['Round', String(round)],
    ['White', game.whiteName],
    ['Black', game.blackName],
    ['Result', game.result],
    ['Termination', game.reason],
    ['TimeControl', game.tcText],
    ...(game.referee?.pgnTags() ?? []),
  ];
  const sans = game.referee?.sans() ?? [];
  const parts = [];
  game.moves.forEach((m, i) => {
    const san = sans[i] ?? m;
    const number = i % 2 === 0 ? `${i / 2 + 1}. ` : '';
    // The mover's score and depth before the time, as GUIs write them: {+0.35/12 0.123s}.
    const sc = game.scores?.[i];
    const shown = !sc ? '' : sc.mate != null ? `${sc.mate > 0 ? '+' : '-'}M${Math.abs(sc.mate)}/${sc.depth} `
      : `${sc.cp >= 0 ? '+' : ''}${(sc.cp / 100).toFixed(2)}/${sc.depth} `;
    const time = game.times[i] == null ? '{book}' : `{${shown}${(game.times[i] / 1000).toFixed(3)}s}`;
    parts.push(`${number}${san} ${time}`);
  });
  parts.push(game.result);
  const body = [];
  let line = '';
  for (const p of parts) {
    if ((line + ' ' + p).length > 79) {
      body.push(line);
      line = p;
    } else {
      line = line ? `${line} ${p}` : p;
    }
  }
  if (line) body.push(line);
  return tags.map(([k, v]) => `[${k} "${v}"]`).join('\n') + '\n\n' + body.join('\n') + '\n';
}

// Elo difference from a score with its 95% error margin (normal approximation over games).
export function eloEstimate(wins, draws, losses) {
  const n = wins + draws + losses;
  if (n === 0) return { elo: 0, margin: Infinity, score: 0 };
  const score = (wins + draws / 2) / n;
  const variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n;
  const sd = Math.sqrt(variance / n);
  const toElo = (s) => {
    const c = Math.min(Math.max(s, 1e-6), 1 - 1e-6);
    return -400 * Math.log10(1 / c - 1);
  };
  const elo = toElo(score);
  const margin = (toElo(score + 1.96 * sd) - toElo(score - 1.96 * sd)) / 2;
  return { elo, margin, score };
}

export function parseTc(text) {
  const [base, inc = '0'] = text.split('+');
  return { baseMs: Math.round(parseFloat(base) * 1000), incMs: Math.round(parseFloat(inc) * 1000), text };
}

// Plays `games` games between the engine under test and one opponent, alternating colours over
// the opening lines, `concurrency` games at a time. Each game gets fresh engine processes. With
// chess960 the games start from Chess960 positions drawn with the seeded random(), each one
// played once with each colour, with UCI_Chess960 on for both engines. delayMs: the reply delay
// of playGame, for both engines. An engine whose entry says checked (ours) has every line it
// writes checked, and anything on its standard error counts too: a malformed line is a fault of
// its own kind, though the game goes on. With faultDir, every game with a fault is written
// there, its PGN and both engines' input and output with their times. first: the number of the
// first game, for names and the openings, so that several calls make one long series. gate: an
// async function awaited before each game starts.
export async function runMatch({ test, opponent, games, tc, concurrency = 1, pgnPath = null, log = () => {}, chess960 = false, random = Math.random, delayMs = 0, faultDir = null, first = 0, gate = null }) {
  const starts = [];
  if (chess960) {
    for (let i = 0; i < Math.ceil(games / 2); i++) starts.push(chess960Fen(Math.floor(random() * 960), random() < 0.5));
  }
  const withChess960 = (options) => (chess960 ? { ...options, UCI_Chess960: 'true' } : options);
  const engineFor = (entrant) => {
    const options = withChess960(entrant.options);
    const multiPv = Number(options.MultiPV ?? 1);
    // The engine greets with its banner before the first command: the one line not in UCI.
    let greeting = true;
    const check = entrant.checked ? (line) => {
      const banner = greeting && line.startsWith('Osprel ');
      greeting = false;
      return banner ? null : checkLine(line, { multiPv });
    } : null;
    return new UciEngine(entrant.path, { name: entrant.name, options, record: Boolean(faultDir), check });
  };
  const results = [];
  let next = 0;
  const pgn = [];
  // Each game is added to the file as it ends, so that a long run can be read while it goes on;
  // the file is written whole, in round order, at the end.
  if (pgnPath) writeFileSync(pgnPath, '');
  if (faultDir) mkdirSync(faultDir, { recursive: true });
  const worker = async () => {
    while (next < games) {
      // gate: resolves when the next game may start (a busy machine makes it wait).
      if (gate) await gate();
      if (next >= games) break;
      const index = next++;
      const round = first + index;
      const opening = chess960 ? [] : OPENINGS[Math.floor(round / 2) % OPENINGS.length];
      const startFen = chess960 ? starts[Math.floor(index / 2)] : null;
      const testIsWhite = round % 2 === 0;
      const a = engineFor(test);
      const b = engineFor(opponent);
      let game;
      try {
        const startErrors = [];
        for (const [e, who] of [[a, 'test'], [b, 'opponent']]) {
          try {
            await e.start();
          } catch (err) {
            startErrors.push({ who, reason: `${e.name} failed to start: ${err.message}` });
          }
        }
        const [white, black] = testIsWhite ? [a, b] : [b, a];
        if (startErrors.length) {
          const loser = startErrors[0].who === 'test' ? (testIsWhite ? 0 : 1) : (testIsWhite ? 1 : 0);
          game = { result: loser === 0 ? '0-1' : '1-0', reason: startErrors[0].reason, moves: [], times: [], scores: [], records: [] };
        } else {
          game = await playGame({ white, black, opening, startFen, tc, delayMs });
        }
        game.whiteName = white.name;
        game.blackName = black.name;
      } finally {
        await Promise.all([a.quit(), b.quit()]);
      }
      game.stderr = { test: a.stderr, opponent: b.stderr };
      game.testIsWhite = testIsWhite;
      game.tcText = tc.text;
      const testScore = game.result === '1/2-1/2' ? 0.5 : (game.result === '1-0') === testIsWhite ? 1 : 0;
      game.testScore = testScore;
      // A loss by rule breach of a checked engine is counted by kind; the opponent's only when
      // it is checked too (the engine under test with other options).
      const r = game.reason;
      const breach = () => (r.includes('illegal') ? 'illegal' : r.includes('crash') || r.includes('failed to start') ? 'crash'
        : r.includes('on time') ? 'forfeit' : r.includes('hung') ? 'hang' : null);
      game.fault = testScore === 0 && r.startsWith(test.name) ? breach()
        : testScore === 1 && opponent.checked && r.startsWith(opponent.name) ? breach() : null;
      game.malformed = [];
      for (const [e, entrant] of [[a, test], [b, opponent]]) {
        if (!entrant.checked) continue;
        for (const m of e.malformed) game.malformed.push(`${e.name}: ${m.complaint}: ${m.line}`);
        if (e.stderr) game.malformed.push(`${e.name} wrote to standard error: ${e.stderr.slice(0, 200)}`);
      }
      if (!game.fault && game.malformed.length) game.fault = 'malformed';
      game.event = chess960 ? 'Osprel Chess960 match' : undefined;
      results[index] = game;
      pgn[index] = pgnOf(game, round + 1);
      if (pgnPath) appendFileSync(pgnPath, pgn[index] + '\n');
      if (faultDir && game.fault) {
        const base = join(faultDir, `game${round + 1}-${game.fault}`);
        writeFileSync(`${base}.pgn`, pgn[index]);
        const io = [
          `${game.whiteName} - ${game.blackName}, ${tc.text}: ${game.result} (${game.reason})`,
          ...game.malformed.map((m) => `malformed: ${m}`),
          `== ${a.name} (${Object.entries(a.options).map(([k, v]) => `${k}=${v}`).join(' ')})`, ...(a.transcript ?? []),
          `stderr: ${a.stderr}`,
          `== ${b.name} (${Object.entries(b.options).map(([k, v]) => `${k}=${v}`).join(' ')})`, ...(b.transcript ?? []),
          `stderr: ${b.stderr}`,
        ];
        writeFileSync(`${base}.log`, io.join('\n') + '\n');
      }
      delete game.referee;
      const from = startFen ? ` from ${startFen}` : '';
      log(`game ${round + 1}: ${game.whiteName} - ${game.blackName} ${game.result} (${game.reason})${from}${game.fault ? ` FAULT ${game.fault}` : ''}`);
    }
  };
  await Promise.all(Array.from({ length: Math.min(concurrency, games) }, worker));
  if (pgnPath) writeFileSync(pgnPath, pgn.join('\n'));
  return { ...summarise(results), pgn };
}

export function summarise(results) {
  const s = { games: results.length, wins: 0, draws: 0, losses: 0, faults: { illegal: 0, crash: 0, forfeit: 0, hang: 0, malformed: 0 }, results };
  for (const g of results) {
    if (g.testScore === 1) s.wins++;
    else if (g.testScore === 0.5) s.draws++;
    else s.losses++;
    if (g.fault) s.faults[g.fault]++;
  }
  Object.assign(s, eloEstimate(s.wins, s.draws, s.losses));
  return s;
}

// Per game phase, the time the engine under test used per move against its soft and hard limits.
export function timeReport(results) {
  const phases = {};
  let worstOverHard = -Infinity;
  let worst = null;
  for (const g of results) {
    const testSide = g.testIsWhite ? 0 : 1;
    for (const r of g.records ?? []) {
      if (r.side !== testSide) continue;
      const p = (phases[r.phase] ??= { moves: 0, used: 0, soft: 0, hard: 0, overSoft: 0, overHard: 0, maxOverHard: -Infinity });
      p.moves++;
      p.used += r.elapsed;
      p.soft += r.soft * 1000;
      p.hard += r.hard * 1000;
      if (r.elapsed > r.soft * 1000) p.overSoft++;
      const over = r.elapsed - r.hard * 1000;
      if (over > 0) p.overHard++;
      p.maxOverHard = Math.max(p.maxOverHard, over);
      if (over > worstOverHard) {
        worstOverHard = over;
        worst = { ...r, game: g };
      }
    }
  }
  return { phases, worstOverHard, worst };
}

export function formatTimeReport({ phases, worstOverHard, worst }) {
  const rows = ['phase        moves  avg used ms  avg soft ms  avg hard ms  >soft  >hard  max over hard ms'];
  for (const name of ['opening', 'middlegame', 'endgame']) {
    const p = phases[name];
    if (!p) continue;
    rows.push(
      `${name.padEnd(12)} ${String(p.moves).padStart(5)}  ${(p.used / p.moves).toFixed(0).padStart(11)}  ` +
        `${(p.soft / p.moves).toFixed(0).padStart(11)}  ${(p.hard / p.moves).toFixed(0).padStart(11)}  ` +
        `${String(p.overSoft).padStart(5)}  ${String(p.overHard).padStart(5)}  ${p.maxOverHard.toFixed(0).padStart(16)}`,
    );
  }
  rows.push(`worst excess over the hard limit: ${Number.isFinite(worstOverHard) ? worstOverHard.toFixed(0) : 'n/a'} ms`);
  if (worst) {
    rows.push(
      `  (${worst.game.whiteName} - ${worst.game.blackName}, ply ${worst.ply + 1}: ${worst.elapsed.toFixed(0)} ms used ` +
        `with ${worst.remaining} ms on the clock, soft ${(worst.soft * 1000).toFixed(0)} ms, hard ${(worst.hard * 1000).toFixed(0)} ms)`,
    );
  }
  return rows.join('\n');
}

export function formatTable(rows) {
  const lines = ['opponent                         games  score    W   D   L   elo diff   +/-    illegal crash forfeit hang malformed'];
  for (const { opponent, s } of rows) {
    lines.push(
      `${opponent.padEnd(32)} ${String(s.games).padStart(5)}  ${(s.score * 100).toFixed(1).padStart(5)}% ` +
        `${String(s.wins).padStart(4)}${String(s.draws).padStart(4)}${String(s.losses).padStart(4)}  ` +
        `${s.elo.toFixed(0).padStart(8)}  ${Number.isFinite(s.margin) ? s.margin.toFixed(0).padStart(5) : '  inf'}  ` +
        `${String(s.faults.illegal).padStart(7)}${String(s.faults.crash).padStart(6)}${String(s.faults.forfeit).padStart(8)}${String(s.faults.hang).padStart(5)}${String(s.faults.malformed).padStart(10)}`,
    );
  }
  return lines.join('\n');
}
