/*
 * Holds the built-in television stations as compile-time arrays, one per category, and hands them
 * out in display order through Categories(). FillChannelList walks the categories in turn, adding
 * a header row for each category and then one row per station. The row stored in each Category has
 * to match where that header lands. All the texts and addresses are string literals, so nothing
 * here is allocated or freed.
 */
#include "ui/list/catalogue.h"

#include <array>

namespace catalogue {
namespace {

// No stream of these stations is reachable any more, so every address points at documentation
// address space (192.0.2.0/24, 198.51.100.0/24, 203.0.113.0/24) or a reserved ".example" name:
// a user who plays one reaches nobody's real server.

// Some relays carried two channels from one stream; those rows share their address on purpose.
constexpr const char* kRelayHongKongTaiwan = "mms://203.0.113.50/relay/ch07?src=hk";
// The second 广东卫视 row and the 江苏卫视 row both play this relay.
constexpr const char* kRelaySatelliteGdJs = "mms://203.0.113.70/sat/gd-js";
// The 韩国TBS row and the 法国时尚 row both play this relay.
constexpr const char* kRelayOverseas = "mms://198.51.100.141/tbs";

// The element type is deduced from the Station initialisers. There are 19 stations here, so this
// category fills rows 0 to 19: its header at 0, its stations at 1 to 19.
constexpr std::array kCentral{
    Station{"中国中央电视台一套 - CCTV1(地址1)", "mms://192.0.2.11/cctv1"},
    Station{"中国中央电视台一套 - CCTV1(地址2)", "mmst://live1.cctv.example/broadcast/cctv-1"},
    Station{"中国中央电视台二套 - CCTV2(地址1)", "mms://192.0.2.12/cctv2?bw=300"},
    Station{"中国中央电视台二套 - CCTV2(地址2)",
            "rtsp://192.0.2.40:554/live/cctv2.sdp?bitrate=300"},
    Station{"中国中央电视台三套 - CCTV3(地址1)", "mms://192.0.2.13/cctv3_arts"},
    Station{"中国中央电视台三套 - CCTV3(地址2)", "rtsp://media.cctv.example/cctv3/live.rm"},
    Station{"中国中央电视台四套 - CCTV4", "mms://192.0.2.14/cctv4_intl.asf"},
    Station{"中国中央电视台五套 - CCTV5(地址1)", "mms://192.0.2.15:554"},
    Station{"中国中央电视台五套 - CCTV5(地址2)", "mms://sports.cctv.example/cctv5?rate=256k"},
    Station{"中国中央电视台五套 - CCTV5(地址3)", "mmst://198.51.100.21:1755/cctv5-sport"},
    Station{"中国中央电视台五套 - CCTV5(地址4)", "rtsp://192.0.2.41:554/sports/cctv5.sdp"},
    Station{"中国中央电视台五套 - CCTV5(地址5)", "http://203.0.113.8:7007/cctv5.asx"},
    Station{"中国中央电视台六套 - CCTV6(地址1)", "rtsp://movie.cctv.example/cctv6?quality=500"},
    Station{"中国中央电视台七套 - CCTV7(地址1)", "mms://192.0.2.17/cctv7?channel=military&bw=200"},
    Station{"中国中央电视台八套 - CCTV8(地址1)", "rtsp://192.0.2.42:554/cctv8/series"},
    Station{"中国中央电视台九套 - CCTV9", "mms://english.cctv.example/cctv9?lang=en&bw=300"},
    Station{"中国中央电视台十套 - CCTV10", "rtsp://192.0.2.18:8080/cctv10/science.sdp"},
    Station{"中国中央电视台十二套 - CCTV12", "rtsp://192.0.2.43:554/live/cctv12?profile=low"},
    Station{"中国中央电视台新闻频道 - CCTV新闻", "mms://news.cctv.example/cctv-news.asf"},
};

// There are 12 stations here, so the header sits at row 20 and the stations take rows 21 to 32.
constexpr std::array kHongKongMacauTaiwan{
    Station{"凤凰卫视中文台", "mms://198.51.100.30/phoenix_chinese"},
    Station{"凤凰卫视资讯台", "mms://198.51.100.31/phoenix_info?bw=200"},
    Station{"凤凰卫视电影台", "mmst://movie.hk-sat.example/phoenix_movie"},
    Station{"东亚卫视-港台其它", "rtsp://198.51.100.32:554/eastasia/live.sdp"},
    Station{"星空体育(地址1)", "mms://198.51.100.33/starsports"},
    Station{"星空卫视(地址2)", "mms://198.51.100.33:554/xingkong"},
    Station{"美亚频道-港台其它", "mms://meiya.hk-tv.example/meiya.asx"},
    Station{"阳光卫视-港台其它", kRelayHongKongTaiwan},
    Station{"大爱电视-港台其它", "rtsp://daai.tw-tv.example/daai/live?quality=high"},
    Station{"慈悲佛堂-港台其它", "rtsp://buddha.tw-tv.example/cibei"},
    Station{"台湾CTV", kRelayHongKongTaiwan},
    Station{"澳门新闻", "http://news.macau-tv.example/"},
};

// There are 10 stations here, so the header sits at row 33 and the stations take rows 34 to 43. A
// name that appears twice is still two separate rows, one for each address.
constexpr std::array kSatellite{
    Station{"湖南卫视", "mms://hunan.sat-tv.example/hunantv"},
    Station{"东方卫视-上海", "rtsp://198.51.100.60:554/dragon/live.sdp"},
    Station{"浙江卫视", "mms://198.51.100.61/zjtv?id=zjws"},
    Station{"广东卫视", "mms://198.51.100.62/gdtv?ch=1"},
    Station{"安徽卫视", "mmst://198.51.100.63/ahtv"},
    Station{"广东卫视", kRelaySatelliteGdJs},
    Station{"山东卫视", "mms://shandong.sat-tv.example/sdtv.asf"},
    Station{"江西卫视", "rtsp://198.51.100.64:554/jxtv"},
    Station{"云南卫视", "mms://198.51.100.65"},
    Station{"江苏卫视", kRelaySatelliteGdJs},
};

// There are 29 stations here, so the header sits at row 44 and the stations take rows 45 to 73.
constexpr std::array kLocal{
    Station{"北京电视台-1", "mms://tv.beijing.example/btv1?bitrate=256"},
    Station{"上海生活时尚频道", "mms://198.51.100.80/sh_lifestyle"},
    Station{"上海时尚", "mms://198.51.100.80/sh_fashion?bw=300"},
    Station{"上海体育", "rtsp://198.51.100.81:554/shsports.sdp"},
    Station{"上海财经", "rtsp://198.51.100.81:554/shfinance.sdp"},
    Station{"上海电影", "mms://live.shanghai.example/movie"},
    Station{"上海新闻娱乐", "mms://live.shanghai.example/news-ent.asx"},
    Station{"陕西都市青春", "rtsp://203.0.113.90/sxtv/dushi"},
    Station{"江苏城市频道", "rtsp://city.jiangsu.example/jscity?bw=256&lang=zh"},
    Station{"江苏影视频道", "mms://203.0.113.91/jsfilm"},
    Station{"江苏体育频道", "rtsp://203.0.113.92:554/jssport"},
    Station{"江苏公共频道", "mms://203.0.113.91/jspublic?ch=4"},
    Station{"南京18频道", "mms://njtv.nanjing.example/nj18"},
    Station{"南京新闻综合频道", "mmst://njtv.nanjing.example/njnews"},
    Station{"南京影视频道", "http://njtv.nanjing.example:7007/njfilm.asx"},
    Station{"天津电视台-4", "mms://203.0.113.100:554/tjtv4"},
    Station{"天津少儿频道", "mms://203.0.113.100/tjkids?bw=128"},
    Station{"天津科教频道", "rtsp://203.0.113.101:554/tjkj"},
    Station{"天津经济生活", "rtsp://tv.tianjin.example/economy?stream=1"},
    Station{"盘锦电视台", "mms://tv.panjin.example"},
    Station{"吉祥购物频道", "http://shop.jixiang.example/"},
    Station{"无锡都市资讯频道", "mmst://192.0.2.120/wxtv"},
    Station{"广东体育台", "rtsp://192.0.2.121:554/gdsports"},
    Station{"湖北体育台", "mmst://sports.hubei.example/hbsports"},
    Station{"江苏体育台", "rtsp://192.0.2.123:1140/jstv/sports"},
    Station{"山东体育台", "mms://sports.shandong.example/sdsports"},
    Station{"陕西体育台", "rtsp://192.0.2.124:554/sxsports"},
    Station{"天津体育台", "mms://tv.tianjin.example/tjsports.asf"},
    Station{"浙江体育台", "rtsp://192.0.2.125:554/zjsports?rate=300"},
};

// There are 17 stations here, so the header sits at row 74 and the stations take rows 75 to 91.
constexpr std::array kOverseas{
    Station{"韩国MBC", "rtsp://live.kr-tv.example/mbc/live.sdp"},
    Station{"韩国电视购物", "mms://198.51.100.140/kr_shopping?sid=7&lang=ko"},
    Station{"韩国TBS", kRelayOverseas},
    Station{"韩国国际", "mms://198.51.100.142"},
    Station{"日本NBS", "rtsp://live.jp-tv.example:554/nbs"},
    Station{"美国C-span", "http://cspan.us-tv.example:7007/cspan.asx"},
    Station{"美国探索电视", "mms://discovery.us-tv.example/discovery"},
    Station{"美国国家地理频道", "mmst://203.0.113.150:1755/natgeo"},
    Station{"美国(ABC)", "rtsp://203.0.113.151:554/abc"},
    Station{"基督电视台-美国", "mms://203.0.113.152/christian?lang=zh"},
    Station{"圣地亚哥-南美", "mmst://203.0.113.153/santiago?bw=200"},
    Station{"德国新闻台-德国", "mms://news.de-tv.example/de_news"},
    Station{"阿拉伯体育台", "rtsp://203.0.113.154:554/arabsports"},
    Station{"泰星体育台", "rtsp://sport.th-tv.example/thaistar/live"},
    Station{"意大利体育频道", "rtsp://203.0.113.156/it_sport"},
    Station{"BBC World-英国", "mms://world.uk-tv.example/bbcworld"},
    Station{"法国时尚", kRelayOverseas},
};

// Each row value is the previous category's row, plus one for its header, plus its number of
// stations. For example, 20 + 1 + 12 = 33. Adding or removing a station in any array therefore
// shifts the row of every later category, and nothing here checks that. The rows only match if the
// catalogue is the first thing put into the list, as Form_Load arranges.
constexpr std::array kCategories{
    Category{"中国中央电视台", 0, kCentral}, Category{"港、奥、台地区", 20, kHongKongMacauTaiwan},
    Category{"卫星电视台", 33, kSatellite},  Category{"地方电视台", 44, kLocal},
    Category{"海外电台", 74, kOverseas},
};

} // namespace

// The span views static constexpr storage, so the span and every name and address pointer it leads
// to stay valid for the whole run of the program. Callers cannot change the entries through it.
std::span<const Category> Categories() {
    return kCategories;
}

} // namespace catalogue
