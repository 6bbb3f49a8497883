-- wrk: leaderboard page reads of the seeded board, one random session token per request.
-- TOKENS names the token file (one a line); BOARD the board id; PAGES how many top pages.
local tokens = {}
for line in io.lines(os.getenv("TOKENS")) do tokens[#tokens + 1] = line end
local board = os.getenv("BOARD") or "1"
local pages = tonumber(os.getenv("PAGES") or "100")
math.randomseed(os.time())

request = function()
  local token = tokens[math.random(#tokens)]
  local path = "/v1/leaderboards/" .. board .. "?start=" .. (math.random(pages) - 1) * 10 .. "&count=10"
  return wrk.format("GET", path, { ["Authorization"] = "Bearer " .. token })
end
