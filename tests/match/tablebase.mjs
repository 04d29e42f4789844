// Endgame play-outs and an endgame gauntlet, with and without the tablebases.
//   node tests/match/tablebase.mjs playout  [--tables DIR|none] [--tc 0.1|BASE+INC] [--per-table N]
//   node tests/match/tablebase.mjs gauntlet [--tables DIR|none] [--tc BASE+INC] [--games N]
//                                           [--opponents LIST]
// Common: --engine PATH, --concurrency N, --seed N, --syzygy DIR (the tables Stockfish and the
// start selection use, default ../shared/data/syzygy).
//
// playout: won starts of ten four-man endings (KBNvK among them), the engine under test to move,
// against full-strength Stockfish with the tables; and drawn starts of six, the engine to move
// on the weaker side with nothing to capture.
// Every won start must be converted (mate before the fifty-move rule or a repetition draws it) and
// no drawn start lost. A move time ("0.1") or a clock ("10+0.1"). Prints one line per game and a
// summary; the exit status is 1 when a won start was not converted or a drawn start was lost.
//
// gauntlet: random positions of five to seven men, pawns on both sides, each played with both
// colours against the opponents (without tables of their own), with a clock, once with the
// engine's tables and once without; prints both scores with their Elo estimates and the
// difference with its 95% margin.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chessops/chess';
import { parseFen } from 'chessops/fen';
import { placement } from '../oracle/stockfish.mjs';
import { eloEstimate, seededRandom } from './match.mjs';
import { Chess960Referee } from './referee.mjs';
import { opponentFrom } from './run.mjs';
import { UciEngine } from './uci-engine.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
  const args = {
    mode: argv[0],
    engine: resolve(here, '../../build/osprel'),
    tool: null,
    syzygy: resolve(here, '../../../shared/data/syzygy'),
    tables: null,
    tc: null,
    perTable: 3,
    games: 40,
    opponents: 'stockfish@2000',
    concurrency: 4,
    seed: 26,
  };
  for (let i = 1; i < argv.length; i++) {
    const v = () => argv[++i];
    switch (argv[i]) {
      case '--engine': args.engine = resolve(v()); break;
      case '--tool': args.tool = resolve(v()); break;
      case '--syzygy': args.syzygy = resolve(v()); break;
      case '--tables': args.tables = v(); break;
      case '--tc': args.tc = v(); break;
      case '--per-table': args.perTable = Number(v()); break;
      case '--games': args.games = Number(v()); break;
      case '--opponents': args.opponents = v(); break;
      case '--concurrency': args.concurrency = Number(v()); break;
      case '--seed': args.seed = Number(v()); break;
      default: throw new Error(`unknown argument ${argv[i]}`);
    }
  }
  if (!args.tool) args.tool = resolve(dirname(args.engine), 'osprel-tool');
  if (args.tables === null) args.tables = args.syzygy;
  if (args.tables === 'none') args.tables = '';
  if (!args.tc) args.tc = args.mode === 'playout' ? '0.1' : '10+0.1';
  return args;
}

// Places the men of a name like "KRvKP" (first side White or Black at random) on a board;
// pawns on ranks 2 to 7 (3 to 6 with inner), legal by chessops.
function randomFen(random, name, { inner = false } = {}) {
  const [first, second] = name.split('v');
  for (;;) {
    const firstWhite = random() < 0.5;
    const grid = Array(64).fill('');
    let ok = true;
    for (const [side, white] of [[first, firstWhite], [second, !firstWhite]]) {
      for (const letter of side) {
        const pawn = letter === 'P';
        const sq = pawn ? (inner ? 16 + Math.floor(random() * 32) : 8 + Math.floor(random() * 48)) : Math.floor(random() * 64);
        if (grid[sq]) ok = false;
        grid[sq] = white ? letter : letter.toLowerCase();
      }
    }
    if (!ok) continue;
    const fen = `${placement(grid)} ${random() < 0.5 ? 'w' : 'b'} - - 0 1`;
    const setup = parseFen(fen);
    if (setup.isErr || Chess.fromSetup(setup.value).isErr) continue;
    const pos = Chess.fromSetup(setup.value).value;
    if (pos.isEnd()) continue;
    return fen;
  }
}

function probeAll(tool, dir, fens) {
  const r = spawnSync(tool, ['syzygy', dir, '-'], { input: fens.join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(`osprel-tool syzygy failed: ${r.stderr}`);
  const out = new Map();
  for (const line of r.stdout.trim().split('\n').slice(1)) {
    const m = line.match(/^(.*): wdl (-?\d) \S+ dtz (-?\d+)$/);
    if (m) out.set(m[1], { wdl: Number(m[2]), dtz: Number(m[3]) });
  }
  return out;
}

const WON = ['KBNvK', 'KQvKR', 'KRvKB', 'KRvKN', 'KQvKN', 'KQvKB', 'KBBvK', 'KRPvK', 'KQvKP', 'KRvKP'];
const DRAWN = ['KRvKB', 'KRvKN', 'KQvKQ', 'KRvKR', 'KPvKP', 'KBvKP'];

// A drawn start worth playing: the engine to move holds the name's second (weaker or equal) side
// and has no capture to make, so that it must hold the draw rather than trade into one.
function defending(name, fen) {
  const [board, turn] = fen.split(' ');
  const mine = [...board].filter((c) => /[a-z]/i.test(c) && (turn === 'w') === (c === c.toUpperCase()))
    .map((c) => c.toUpperCase()).sort().join('');
  const second = [...name.split('v')[1]].sort().join('');
  if (mine !== second) return false;
  const pos = Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
  for (const [from, tos] of pos.allDests()) {
    for (const to of tos) {
      if (pos.board.occupied.has(to)) return false;
      if (pos.board.get(from).role === 'pawn' && (to - from) % 8 !== 0) return false;  // en passant
    }
  }
  return true;
}

// Won starts that take some play to convert (at least 15 plies to the next capture or pawn
// move), and drawn starts the engine must defend (see defending).
function playoutStarts(args) {
  const random = seededRandom(args.seed);
  const starts = [];
  for (const [names, wanted] of [[WON, 2], [DRAWN, 0]]) {
    for (const name of names) {
      let found = 0;
      for (let round = 0; found < args.perTable && round < 50; round++) {
        const fens = Array.from({ length: 200 }, () => randomFen(random, name));
        const values = probeAll(args.tool, args.syzygy, fens);
        for (const fen of fens) {
          const v = values.get(fen);
          if (!v || v.wdl !== wanted || found >= args.perTable) continue;
          if (wanted === 2 && v.dtz < 15) continue;
          if (wanted === 0 && !defending(name, fen)) continue;
          starts.push({ name, fen, expect: wanted === 2 ? 'win' : 'draw' });
          found++;
        }
      }
    }
  }
  return starts;
}

function parseTc(text) {
  if (!text.includes('+')) return { moveMs: Math.round(parseFloat(text) * 1000), text: `${text} s a move` };
  const [base, inc] = text.split('+');
  return { baseMs: Math.round(parseFloat(base) * 1000), incMs: Math.round(parseFloat(inc) * 1000), text };
}

// One game from a FEN: engines[0] plays the side to move. A move time or a clock; the
// referee ends it by mate, stalemate, repetition, the fifty-move rule or too little material.
async function playFrom(fen, engines, tc) {
  const referee = new Chess960Referee(fen);
  const clock = [tc.baseMs, tc.baseMs];
  const first = referee.turn();
  for (const e of engines) e.send('ucinewgame');
  for (const e of engines) await e.ready();
  for (let ply = 0; ; ply++) {
    const over = referee.end();
    if (over) return { ...over, plies: ply, moves: referee.moves };
    const side = referee.turn();
    const engine = engines[side === first ? 0 : 1];
    engine.send(referee.positionCommand());
    const started = Date.now();
    if (tc.moveMs) {
      engine.send(`go movetime ${tc.moveMs}`);
    } else {
      engine.send(`go wtime ${clock[0]} btime ${clock[1]} winc ${tc.incMs} binc ${tc.incMs}`);
    }
    const limit = tc.moveMs ? tc.moveMs + 5000 : clock[side] + 5000;
    const answer = await engine.waitFor((l) => l.startsWith('bestmove'), limit);
    const used = Date.now() - started;
    if (!tc.moveMs) {
      if (used > clock[side] + 50) return { result: side === 0 ? '0-1' : '1-0', reason: `${engine.name} lost on time`, plies: ply, moves: referee.moves };
      clock[side] = clock[side] - used + tc.incMs;
    }
    const move = answer.line.split(/\s+/)[1];
    if (!referee.play(move)) return { result: side === 0 ? '0-1' : '1-0', reason: `${engine.name} illegal move ${move}`, plies: ply, moves: referee.moves };
  }
}

// The score of the engine under test: 1, 0.5 or 0.
function scoreOf(result, testWhite) {
  if (result === '1/2-1/2') return 0.5;
  return (result === '1-0') === testWhite ? 1 : 0;
}

async function pool(items, concurrency, work) {
  const results = new Array(items.length);
  let next = 0;
  await Promise.all(Array.from({ length: concurrency }, async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await work(items[i], i);
    }
  }));
  return results;
}

function testEngine(args) {
  const options = { Hash: 16, Threads: 1 };
  if (args.tables) options.SyzygyPath = args.tables;
  return new UciEngine(args.engine, { name: 'Osprel', options });
}

async function playout(args) {
  const tc = parseTc(args.tc);
  const starts = playoutStarts(args);
  console.log(`${starts.length} starts (${starts.filter((s) => s.expect === 'win').length} won), ` +
    `tables for the engine: ${args.tables || 'none'}, ${tc.text}`);
  const results = await pool(starts, args.concurrency, async (start) => {
    const test = testEngine(args);
    const sf = new UciEngine(opponentFrom('stockfish').path, { name: 'Stockfish', options: { Hash: 16, Threads: 1, SyzygyPath: args.syzygy } });
    try {
      await test.start();
      await sf.start();
      const game = await playFrom(start.fen, [test, sf], tc);
      const testWhite = start.fen.split(' ')[1] === 'w';
      const score = scoreOf(game.result, testWhite);
      const ok = start.expect === 'win' ? score === 1 : score >= 0.5;
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${start.name.padEnd(6)} ${start.expect} ${start.fen}: ${game.result} ${game.reason}, ${game.plies} plies`);
      return { ...start, score, ok, reason: game.reason, plies: game.plies };
    } finally {
      await test.quit().catch(() => {});
      await sf.quit().catch(() => {});
    }
  });
  const won = results.filter((r) => r.expect === 'win');
  const drawn = results.filter((r) => r.expect === 'draw');
  const tables = new Set(won.map((r) => r.name));
  console.log(`won starts converted: ${won.filter((r) => r.score === 1).length} of ${won.length} (${tables.size} endings)`);
  for (const name of tables) {
    const these = won.filter((r) => r.name === name);
    console.log(`  ${name}: ${these.filter((r) => r.score === 1).length} of ${these.length}`);
  }
  console.log(`drawn starts lost: ${drawn.filter((r) => r.score === 0).length} of ${drawn.length}`);
  return results.every((r) => r.ok) ? 0 : 1;
}

const GAUNTLET_ENDINGS = ['KRPvKR', 'KRPvKRP', 'KQPvKQ', 'KBPvKN', 'KRPPvKR', 'KRPvKBP', 'KNPvKB', 'KQPvKQP', 'KRBPvKR', 'KPPvKP'];

async function gauntlet(args) {
  const tc = parseTc(args.tc);
  const random = seededRandom(args.seed);
  const fens = Array.from({ length: Math.ceil(args.games / 2) }, (_, i) => randomFen(random, GAUNTLET_ENDINGS[i % GAUNTLET_ENDINGS.length], { inner: true }));
  let status = 0;
  for (const choice of args.opponents.split(',')) {
    const opponent = opponentFrom(choice, args.engine);
    const games = [];
    for (const fen of fens) for (const testToMove of [true, false]) games.push({ fen, testToMove });
    // The same starts with the engine's tables and without them.
    const estimates = [];
    for (const tables of [args.tables, '']) {
      const results = await pool(games, args.concurrency, async ({ fen, testToMove }) => {
        const test = testEngine({ ...args, tables });
        const other = new UciEngine(opponent.path, { name: opponent.name, options: opponent.options });
        try {
          await test.start();
          await other.start();
          const engines = testToMove ? [test, other] : [other, test];
          const game = await playFrom(fen, engines, tc);
          const whiteToMove = fen.split(' ')[1] === 'w';
          const testWhite = whiteToMove === testToMove;
          if (/Osprel (lost on time|illegal)/.test(game.reason)) {
            status = 1;
            console.log(`fault: ${fen}: ${game.reason}`);
          }
          return scoreOf(game.result, testWhite);
        } finally {
          await test.quit().catch(() => {});
          await other.quit().catch(() => {});
        }
      });
      const w = results.filter((x) => x === 1).length;
      const d = results.filter((x) => x === 0.5).length;
      const l = results.filter((x) => x === 0).length;
      const e = eloEstimate(w, d, l);
      estimates.push(e);
      console.log(`${opponent.name}: +${w} =${d} -${l} of ${results.length}, Elo ${e.elo.toFixed(0)} +/- ${e.margin.toFixed(0)}` +
        ` (tables: ${tables || 'none'}, ${tc.text})`);
      if (!args.tables) break;
    }
    if (estimates.length === 2) {
      const diff = estimates[0].elo - estimates[1].elo;
      const margin = Math.hypot(estimates[0].margin, estimates[1].margin);
      console.log(`${opponent.name}: with tables ${diff >= 0 ? '+' : ''}${diff.toFixed(0)} +/- ${margin.toFixed(0)} Elo against without`);
    }
  }
  return status;
}

const args = parseArgs(process.argv.slice(2));
if (!existsSync(args.engine)) throw new Error(`no engine at ${args.engine}`);
const status = args.mode === 'playout' ? await playout(args) : args.mode === 'gauntlet' ? await gauntlet(args) : 2;
process.exit(status);
